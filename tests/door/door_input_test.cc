// Keys from both sides and the prompts built on them.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "door/door.h"
#include "door/door_internal.h"
#include "door/local_console.h"
#include "door/test_port.h"

namespace {

using door_internal::ThisVisit;

class DoorInputTest : public ::testing::Test {
 protected:
  void SetUp() override { InstallPortForTest(&port_); }
  void TearDown() override { UninstallPortForTest(); }
  std::string Sent() {
    FlushOutput();
    return port_.output;
  }
  // The caller types keys afresh; what was sent before is forgotten.
  void TypeAfresh(const std::string& keys) {
    port_.input = keys;
    port_.input_pos = 0;
    port_.output.clear();
  }
  MemoryPort port_;
};

// A key that does nothing at a menu shows as the "!" after it coming next.
TEST_F(DoorInputTest, MenusTakeTypedKeysOnly) {
  struct Case {
    std::string bytes;
    std::string keys;  // GetKey's results, up to and with the "!"
  } cases[] = {
      // Backspace in both forms; CR, CR LF, CR NUL and LF are one Enter each.
      {"\x7f\b!", "\b\b!"},
      {std::string("\r\n\r\0\n\r!", 7), "\r\r\r\r!"},
      // The cursor and editing keys in every form, and the WordStar control
      // keys that stand for them: nothing at a menu.
      {"\x1b[A\x1bOB\x1b[C\x1bOD\x1b[1~\x1b[K\x1b[3~\x1b[5~\x1b[6~\x1b[1;5C!", "!"},
      {"\x03\x04\x05\x12\x13\x18!", "!"},
      // The letters those keys' codes are, typed as letters, stay letters.
      {"HPMKGOSIQ!", "HPMKGOSIQ!"},
      // Insert, function keys, a mouse click, a cursor report: dropped.
      {"\x1b[2~\x1bOP\x1b[15~\x1b[M !!\x1b[12;40R\x1b[Z!", "!"},
      // A paste, Enter and all, runs nothing; typing after it does.
      {"\x1b[200~hello\rw\r\x1b[201~!", "!"},
      // A lone Esc, and Esc with a byte the key does not need.
      {"\x1b", "\x1b"},
      {"\x1bx!", "\x1b!"},
      {"a\xe9!", "a\xe9!"},  // a CP437 terminal's byte as it is
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.bytes));
    InstallPortForTest(&port_);
    port_.input = c.bytes;
    port_.input_pos = 0;
    std::string keys;
    while (keys.size() < c.keys.size()) {
      keys.push_back(GetKey());
      EXPECT_FALSE(ThisVisit().console.last_key_local);
    }
    EXPECT_EQ(keys, c.keys);
    EXPECT_EQ(port_.input_pos, c.bytes.size());
  }
}

TEST_F(DoorInputTest, HotKeyPromptsIgnoreCursorKeysAndPastes) {
  // Right was M, Home G, Del S, PgDn Q: none of them answers.
  port_.input = "\x1b[C\x1b[H\x1b[3~\x1b[6~\x1b[200~mq\x1b[201~f";
  EXPECT_EQ(HotKey("MFGSQ", true), 'F');
  EXPECT_EQ(Sent(), "F\r\n");
  TypeAfresh("\x1b[B\x1b[200~y\x1b[201~n");
  EXPECT_FALSE(YesNo('Y'));
}

TEST_F(DoorInputTest, TextFieldsTakeNoLetterFromCursorKeys) {
  // Left and Del erase, Home, End, Up, Down, Right, PgUp, PgDn and the
  // WordStar keys do nothing; a menu still sees the key's letter.
  port_.input = "ab\x1b[D" "cd\x1b[3~\x1b[H\x1b[F\x1bOA\x1b[B\x1b[C\x1b[5~\x1b[6~"
                "\x05\x03" "e\r";
  EXPECT_EQ(LineInput(0, 20, PrintableAscii(), ""), "ace");
  EXPECT_EQ(Sent(), "ab\b \bcd\b \be\r\n");
  // Pasted text goes into a text field, its Enter ends the line.
  port_.input += "\x1b[200~Pasted, text\r\x1b[201~";
  EXPECT_EQ(LineInput(0, 20, PrintableAscii(), ""), "Pasted, text");
  // The sysop's cursor keys in a text field likewise.
  port_.input += "x\r";
  ConsoleKeyboardFeed("\x1b[A\x1b[D");
  EXPECT_EQ(LineInput(0, 20, PrintableAscii(), "q"), "x");
}

TEST_F(DoorInputTest, LocalKeysComeFirstAndTheirCursorKeysDoNothingAtMenus) {
  port_.input = "c";
  ConsoleKeyboardFeed("l\x1b[B\x1b[3~");
  EXPECT_TRUE(KeyWaiting());
  EXPECT_EQ(GetKey(), 'l');
  EXPECT_TRUE(ThisVisit().console.last_key_local);
  EXPECT_EQ(GetKey(), 'c');
  EXPECT_FALSE(ThisVisit().console.last_key_local);
  EXPECT_FALSE(KeyWaiting());
}

// A local game's listing looks for a key after every line: the look takes
// the sysop's key but paints nothing; the next wait paints the lot once.
TEST_F(DoorInputTest, ALookAtTheKeysPaintsNothing) {
  caller.local_mode = true;
  ThisVisit().line.port = nullptr;
  int keys[2], terminal[2];
  ASSERT_EQ(pipe(keys), 0);
  ASSERT_EQ(pipe(terminal), 0);
  fcntl(terminal[0], F_SETFL, O_NONBLOCK);
  fcntl(terminal[1], F_SETPIPE_SZ, 1 << 20);
  ConsoleAttachKeyboard(keys[0]);
  ConsoleAttachTerminal(terminal[1]);
  ThisVisit().console.painted = true;
  auto painted = [&] {
    std::string bytes;
    char buffer[65536];
    ssize_t n;
    while ((n = read(terminal[0], buffer, sizeof buffer)) > 0) bytes.append(buffer, n);
    return bytes;
  };
  FlushOutput();
  painted();  // the first full paint
  for (int i = 0; i < 30; ++i) {
    WritePipedLine("|13a news line " + IntToStr(i));
    EXPECT_FALSE(KeyWaiting());
  }
  ASSERT_EQ(write(keys[1], "s", 1), 1);
  EXPECT_TRUE(KeyWaiting());  // the key is seen all the same
  EXPECT_EQ(painted(), "");
  EXPECT_EQ(GetKey(), 's');
  FlushOutput();  // as every wait for a key or for time does first
  EXPECT_NE(painted().find("a news line 29"), std::string::npos);
  ThisVisit().console.painted = false;
  ConsoleDetachTerminal();
  ConsoleAttachKeyboard(-1);
  for (int fd : {keys[0], keys[1], terminal[0], terminal[1]}) close(fd);
}

TEST_F(DoorInputTest, SysopSequenceSplitAcrossReadsWaitsItsFullShortWhile) {
  caller.local_mode = true;
  int keys[2];
  ASSERT_EQ(pipe(keys), 0);
  ConsoleAttachKeyboard(keys[0]);
  // A listing that looks for a key between its lines does not cut the wait
  // for the rest of the sequence short.
  ASSERT_EQ(write(keys[1], "\x1b", 1), 1);
  EXPECT_FALSE(KeyWaiting());
  EXPECT_FALSE(KeyWaiting());
  EXPECT_TRUE(ConsoleKeyboardPending());
  ConsoleKeyboardFeed("[D");
  EXPECT_EQ(GetTextKey(), '\b');  // Left, which erases in a text field
  // A lone Esc is still an Esc once the short wait has passed.
  ASSERT_EQ(write(keys[1], "\x1b", 1), 1);
  EXPECT_EQ(GetKey(), 0x1B);
  EXPECT_TRUE(ThisVisit().console.last_key_local);
  ConsoleAttachKeyboard(-1);
  close(keys[0]);
  close(keys[1]);
}

int chats = 0;
MemoryPort* port_for_chat = nullptr;
void CountingChat() {
  ++chats;
  // A second Alt-C inside the chat is ignored; the caller's "e" ends it.
  ConsoleKeyboardFeed("\x1b" "c");
  port_for_chat->input.insert(port_for_chat->input_pos, "e");
  while (GetKey() != 'e') {
  }
}

TEST_F(DoorInputTest, SysopAltKeysOnlyInALocalVisitButAltZAlways) {
  port_.input = "k";
  ConsoleKeyboardFeed("\x1bz\x1b-\x1b=\x1b" "c");
  hooks.sysop_chat = CountingChat;
  port_for_chat = &port_;
  chats = 0;
  int before = MinutesLeft();
  EXPECT_EQ(GetKey(), 'k');
  EXPECT_TRUE(ThisVisit().console.status_help);
  EXPECT_EQ(ConsoleRowText(25).substr(0, 12), " Alt-C  Chat");
  EXPECT_EQ(MinutesLeft(), before);
  EXPECT_EQ(chats, 0);
}

TEST_F(DoorInputTest, SysopTimeKeysStayWithinBounds) {
  EnableSysopKeysForTest(true);
  SetTimeLimit(6);
  for (int i = 0; i < 6; ++i) ConsoleKeyboardFeed("\x1b-");
  port_.input = "k";
  EXPECT_EQ(GetKey(), 'k');
  EXPECT_EQ(MinutesLeft(), 1);
  EXPECT_EQ(ConsoleRowText(25).substr(59, 6), "[1   ]");
  SetTimeLimit(1438);
  for (int i = 0; i < 4; ++i) ConsoleKeyboardFeed("\x1b=");
  port_.input += "k";
  EXPECT_EQ(GetKey(), 'k');
  EXPECT_EQ(MinutesLeft(), 1440);
}

TEST_F(DoorInputTest, AltCStartsOneChatAtATime) {
  EnableSysopKeysForTest(true);
  hooks.sysop_chat = CountingChat;
  port_for_chat = &port_;
  chats = 0;
  ConsoleKeyboardFeed("\x1b" "c");
  port_.input = "k";
  EXPECT_EQ(GetKey(), 'k');
  EXPECT_EQ(chats, 1);
}

TEST_F(DoorInputTest, HotKeyUpperCasesAndEchoes) {
  port_.input = "xy";
  EXPECT_EQ(HotKey("YN", false), 'Y');
  EXPECT_EQ(Sent(), "");
  TypeAfresh("xq");
  EXPECT_EQ(HotKey("Q\r", true), 'Q');
  EXPECT_EQ(Sent(), "Q\r\n");
}

TEST_F(DoorInputTest, LineInput) {
  struct Case {
    int mode;
    int max;
    std::string allowed;
    std::string preset;
    std::string keys;
    std::string result;
    std::string sent;
  } cases[] = {
      {0, 5, "", "abcdefgh", "x\r", "abcde", "abcde\r\n"},
      {0, 10, "abc", "", "aXbc\r", "abc", "abc\r\n"},
      // 7Fh (today's Backspace) erases as 08h does, also with S allowed.
      {0, 10, "abcS", "", "abc\x7f\b\r", "a", "abc\b \b\b \b\r\n"},
      {0, 3, "abc", "", "\b\bab\bcc\r", "acc", "ab\b \bcc\r\n"},
      {1, 10, "abc ", "", "ab c\r", "AB C", "AB C\r\n"},
      {2, 10, "ABC", "", "AbC\r", "ac", "ac\r\n"},
      {3, 20, "abcdABCD ", "", "aBC dd\r", "Abc Dd", "Abc Dd\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    InstallPortForTest(&port_);
    TypeAfresh(c.keys);
    std::string allowed = c.allowed.empty() ? PrintableAscii() : c.allowed;
    EXPECT_EQ(LineInput(c.mode, c.max, allowed, c.preset), c.result);
    EXPECT_EQ(Sent(), c.sent);
    EXPECT_EQ(LinesOnPage(), 2);
  }
}

TEST_F(DoorInputTest, YesNo) {
  struct Case {
    char default_answer;
    const char* keys;
    bool yes;
  } cases[] = {
      {'Y', "\r", true}, {'N', "\r", false}, {'Y', "xn", false},
      {'N', "y", true},  {'?', "\r", false},
  };
  const std::string yes = "\b\x1b[1;35m\x1b[40mYes\r\n";
  const std::string no = "\b\x1b[1;35m\x1b[40mNo\r\n";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    TypeAfresh(c.keys);
    EXPECT_EQ(YesNo(c.default_answer), c.yes);
    EXPECT_EQ(Sent(), std::string(1, c.default_answer) + (c.yes ? yes : no));
  }
}

TEST_F(DoorInputTest, PressAnyKey) {
  port_.input = "\x03";
  PressAnyKey();
  EXPECT_EQ(Sent(),
            "\x1b[1;30m\x1b[40m[\x1b[1;37m\x1b[40mP\x1b[1;35m\x1b[40mr"
            "\x1b[0;35m\x1b[40mess \x1b[1;37m\x1b[40mA\x1b[1;35m\x1b[40mn"
            "\x1b[0;35m\x1b[40my \x1b[1;37m\x1b[40mK\x1b[1;35m\x1b[40me"
            "\x1b[0;35m\x1b[40my\x1b[1;30m\x1b[40m]" +
                std::string(15, '\b') + std::string(15, ' ') + std::string(15, '\b'));
  EXPECT_EQ(port_.input_pos, 1u);
}

const char kMore[] = "|12-More- |14(|15Y|14)es, (|15N|14)o, (|15C|14)ontinuous? |15";

TEST_F(DoorInputTest, MorePromptAnswersAndErasesItself) {
  struct Case {
    const char* keys;
    int answer;
  } cases[] = {{"\r", 1}, {"xy", 1}, {"n", 2}, {"C", 3}, {" ", 1},
               {"\x1b[6~", 1}, {"\x1b[B", 1}, {"\x03", 1},
               // Other cursor keys and pastes answer nothing.
               {"\x1b[A\x1b[3~\x1b[H\x1b[5~n", 2},
               {"\x1b[200~ny\r\x1b[201~c", 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    InstallPortForTest(&port_);
    SetColour(3, 1);
    TypeAfresh(c.keys);
    EXPECT_EQ(MorePrompt(), c.answer);
    std::string sent = Sent();
    // The cursor stood just after the prompt: back over its 34 columns and
    // no further, blanks, back again.
    ASSERT_EQ(StripCodes(kMore).size(), 34u);
    std::string erase = std::string(34, '\b') + std::string(34, ' ') + std::string(34, '\b');
    std::string restore = "\x1b[0;36m\x1b[44m";
    ASSERT_GT(sent.size(), erase.size() + restore.size());
    EXPECT_EQ(sent.substr(sent.size() - erase.size() - restore.size()), erase + restore);
    EXPECT_EQ(ConsoleRowText(1), std::string(80, ' '));
    EXPECT_EQ(CurrentForeground(), 3);
    EXPECT_EQ(CurrentBackground(), 1);
  }
}

TEST_F(DoorInputTest, PressAnyKeyGoesOnWithTypedKeysPgDnAndDownOnly) {
  struct Case {
    std::string keys;
    size_t taken;  // bytes read when the pause ended
  } cases[] = {
      {"x!", 1}, {"\r!", 1}, {"\x1b[6~!", 4}, {"\x1b[B!", 3},
      {"\x1b[A\x1b[C\x1b[3~\x1b[200~ab\x1b[201~ !", 25},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.keys));
    InstallPortForTest(&port_);
    port_.input = c.keys;
    port_.input_pos = 0;
    PressAnyKey();
    EXPECT_EQ(port_.input_pos, c.taken);
  }
}

TEST_F(DoorInputTest, PausesEraseTheirOwnColumnsAndNeverBackPastColumnOne) {
  struct Case {
    int column;  // where the pause is written
    int row;
  } cases[] = {{1, 5}, {33, 17}, {70, 3}, {75, 24}};  // the last two wrap
  for (const Case& c : cases) {
    SCOPED_TRACE(c.column);
    InstallPortForTest(&port_);
    ConsoleGotoXY(1, c.row - 1);
    WritePiped("above");
    MoveCursor(c.column, c.row);
    port_.input = " ";
    port_.input_pos = 0;
    PressAnyKey();
    // The local screen model: the row blank again, the line above kept,
    // the cursor where the prompt began.
    int row = c.row == 24 ? 23 : c.row;  // the wrap at the bottom scrolled
    EXPECT_EQ(ConsoleRowText(row), std::string(80, ' '));
    EXPECT_EQ(ConsoleRowText(row + 1), std::string(80, ' '));
    EXPECT_EQ(ConsoleRowText(row - 1).substr(0, 5), "above");
    EXPECT_EQ(screen.cursor_row, row);
    EXPECT_EQ(screen.cursor_column, c.column);
  }
  // Without ANSI a wrapped prompt's erase backs up to column 1 of its last
  // row and no further.
  InstallPortForTest(&port_);
  caller.ansi = 0;
  ConsoleGotoXY(60, 5);
  port_.input = " ";
  port_.input_pos = 0;
  FlushOutput();
  port_.output.clear();
  EXPECT_EQ(MorePrompt(), 1);
  EXPECT_EQ(screen.cursor_row, 6);
  EXPECT_EQ(screen.cursor_column, 1);
  // 21 columns on row 5, 13 on row 6: 13 back.
  std::string sent = Sent();
  EXPECT_EQ(sent.find(std::string(14, '\b')), std::string::npos);
  EXPECT_NE(sent.find(std::string(13, '\b') + std::string(13, ' ')), std::string::npos);
}

TEST_F(DoorInputTest, AFieldScrollsItsTextInsideItsColumns) {
  // The field: columns 12-34, its border mark at 35.
  auto field = [&](const std::string& keys) {
    InstallPortForTest(&port_);
    ConsoleGotoXY(35, 10);
    WritePiped("[");
    ConsoleGotoXY(12, 10);
    port_.input = keys;
    port_.input_pos = 0;
    return FieldInput(40, TextCharacters(), 23);
  };
  struct Case {
    std::string keys;
    std::string result;
    std::string shown;  // columns 12-34 afterwards
  } cases[] = {
      {"short\r", "short", "short" + std::string(18, ' ')},
      {std::string(30, 'a') + "bcd\r", std::string(30, 'a') + "bcd", std::string(20, 'a') + "bcd"},
      // Typing past the end and erasing back: the start comes back into view.
      {std::string(26, 'x') + "yz\b\b\b\b\b\b\r", std::string(22, 'x'),
       std::string(22, 'x') + " "},
      {std::string(45, 'q') + "\r", std::string(40, 'q'), std::string(23, 'q')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    EXPECT_EQ(field(c.keys), c.result);
    EXPECT_EQ(ConsoleRowText(10).substr(11, 23), c.shown);
    EXPECT_EQ(ConsoleRowText(10)[34], '[');  // never written over
  }
}

TEST_F(DoorInputTest, Utf8LettersThatCp437HasAreTyped) {
  door_internal::FindCallerCharset(CallerCharset::kUtf8);
  port_.input = "\xc3\x96gr\xc3\xab \xc3\x87r\xc3\xbc\xc3\xb1" "ch\xe2\x82\xac\r";
  EXPECT_EQ(FieldInput(40, TextCharacters(), 23), "\x99gr\x89 \x80r\x81\xa4" "ch");
}

TEST_F(DoorInputTest, KeysTypedAheadOfARefusalAreDropped) {
  port_.keys_typed_ahead = true;
  port_.input = "bob\rxyz\x1b[";
  EXPECT_EQ(LineInput(0, 20, PrintableAscii(), ""), "bob");
  DropTypedAhead();
  // The next key is one typed after the drop; a sequence cut by it still
  // ends as it would have.
  port_.input += "Ak";
  EXPECT_EQ(GetKey(), 'k');
  ConsoleKeyboardFeed("qq");
  port_.input += "m";
  DropTypedAhead();
  port_.input += "n";
  EXPECT_EQ(GetKey(), 'n');
}

TEST(SmallRoutines, StrToIntAndCase) {
  struct Case {
    const char* text;
    int32_t value;
  } cases[] = {
      {"42", 42},          {"  -17", -17}, {"+5", 5},    {"", 0},
      {"2400 BAUD", 0},    {"12a", 0},     {"-", 0},     {"38400 ", 0},
      {"2147483647", 2147483647}, {"-2147483648", INT32_MIN},
      {"2147483648", 0},   {"99999999999999999999", 0}, {"\t7", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(StrToInt(c.text), c.value) << c.text;
  EXPECT_EQ(UpperCase("abz AZ \xe9|09"), "ABZ AZ \xe9|09");
  EXPECT_EQ(ToLower('Q'), 'q');
  EXPECT_EQ(ToLower('\x8e'), '\x8e');
  EXPECT_EQ(IntToStr(-305), "-305");
  EXPECT_EQ(PrintableAscii().size(), 95u);
}

}  // namespace
