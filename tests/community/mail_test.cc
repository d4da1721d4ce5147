#include "community/mail.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <set>

#include <sys/wait.h>
#include <unistd.h>

#include "community/line_editor.h"
#include "community/news.h"
#include "community/slime.h"
#include "door/door.h"
#include "door/game_text.h"
#include "door/sysop_log.h"
#include "platform/files.h"
#include "records/player.h"
#include "tests/community/news_mail_fixture.h"

namespace {

// The topic is there to recognise the record by; the flag is taken as given, so damaged values
// such as 7 can be made as well.
MailRecord WithFlag(uint8_t flag, const std::string& topic) {
  MailRecord record = BlankMail();
  record.topic.Set(topic);
  record.read_flag = flag;
  return record;
}
std::string Bytes(const MailRecord& record) { return EncodeMail(record); }

class MailFiles : public NewsMailDir {
 protected:
  // Reads a slot straight from the file, without the mail functions under test. A short read is
  // reported by EXPECT_EQ, but the test runs on with whatever was read.
  static MailRecord At(int64_t slot) {
    std::string bytes(kMailRecordSize, '\0');
    EXPECT_EQ(ReadAt(kMailFile, slot * kMailRecordSize, bytes.data(), kMailRecordSize),
              kMailRecordSize);
    return DecodeMail(bytes);
  }
};

// Drawn from the reader's key table, the line keeps its colours byte for
// byte, and the hidden Q takes no place in it.
TEST(MailLayout, KeysLineFromTheReadersKeysIsTheGamesOwn) {
  EXPECT_EQ(MailKeysLine(), "|15[|05R|15]|07eply |15[|05N|15]|07ext Message|15");
}

TEST(MailLayout, FindMailSlotTakesTheLowestFreeWholeRecord) {
  std::string unread = Bytes(WithFlag(0, "u"));
  std::string read = Bytes(WithFlag(1, "r"));
  std::string damaged = Bytes(WithFlag(7, "d"));
  struct Case {
    std::string file;
    // The lowest whole record whose flag is exactly 1, or else the number of whole records, which
    // means appending.
    int64_t slot;
  } cases[] = {
      {"", 0},
      {unread, 1},
      {read, 0},
      {unread + unread + read + read, 2},
      {unread + damaged, 2},                    // a strange flag is no free slot
      {unread + read.substr(0, 4609 - 1), 1},   // a partial tail is overwritten
      {unread + std::string(100, '\x01'), 1},   // even when its bytes look free
  };
  // The cases have no names, so the file size labels a failure.
  for (const Case& c : cases)
    EXPECT_EQ(FindMailSlot(c.file), c.slot) << c.file.size();
}

TEST_F(MailFiles, SendMailFillsTheRecordAndReusesReadSlots) {
  SendMail("|13Blob", "Zelvina", "Welcome!", "I hope you make me proud!");
  ASSERT_EQ(Read(kMailFile).size(), 4609u);
  MailRecord first = At(0);
  // The colour code is taken out before storing. A stored name that still held one would reach
  // nobody, as the test of freed mail below shows.
  EXPECT_EQ(first.recipient.Get(), "Blob");
  EXPECT_EQ(first.sender.Get(), "Zelvina");
  EXPECT_EQ(first.topic.Get(), "Welcome!");
  EXPECT_EQ(first.text_lines[0].Get(), "I hope you make me proud!");
  EXPECT_EQ(first.text_lines[1].length, 0);
  EXPECT_EQ(first.read_flag, 0);

  SendMail("two", "x", "t", "second");
  SendMail("three", "x", "t", "third");
  // Free slots 0 and 2: the next message takes 0, then 2, then appends.
  ASSERT_EQ(WriteAt(kMailFile, 0 * 4609 + 4608, "\x01"), 0);
  // The flag is the last byte of its record: slot 2 starts at 2 * 4609 = 9218, so this writes byte
  // 13826.
  ASSERT_EQ(WriteAt(kMailFile, 2 * 4609 + 4608, "\x01"), 0);
  SendMail("four", "x", "t", "4");
  SendMail("five", "x", "t", "5");
  SendMail("six", "x", "t", "6");
  // Three more messages add just one record, because two of them went into freed slots.
  EXPECT_EQ(Read(kMailFile).size(), 4u * 4609);
  const char* expected[] = {"four", "two", "five", "six"};
  for (int slot = 0; slot < 4; ++slot) {
    EXPECT_EQ(At(slot).recipient.Get(), expected[slot]);
    EXPECT_EQ(At(slot).read_flag, 0);
  }
}

TEST_F(MailFiles, SendMailStripsControlCharactersEverywhere) {
  // The first literal is split because b is a hex digit and would otherwise become part of the
  // escape \x1B.
  SendMail("Bo\x1B" "b", "Ev\x07il", "To\rpic", "\x1B[2Jhi\x7F there\x1B]0;x\x07");
  MailRecord record = At(0);
  EXPECT_EQ(record.recipient.Get(), "Bob");
  EXPECT_EQ(record.sender.Get(), "Evil");
  EXPECT_EQ(record.topic.Get(), "Topic");
  // Just the control bytes go. The printable rest of an escape sequence stays as ordinary text,
  // unlike in the editor, which drops the whole sequence.
  EXPECT_EQ(record.text_lines[0].Get(), "[2Jhi there]0;x");
}

TEST_F(MailFiles, APartialTailIsReplacedByTheNextWholeRecord) {
  std::string kept = Bytes(WithFlag(0, "kept"));
  ASSERT_EQ(ReplaceFile(kMailFile, kept + std::string(1000, 'G')), 0);
  SendMail("new", "x", "t", "text");
  std::string file = Read(kMailFile);
  // The new record starts at byte 4609, on top of the 1000 bytes of the tail, so the file again
  // ends on a record boundary.
  ASSERT_EQ(file.size(), 2u * 4609);
  EXPECT_EQ(file.substr(0, 4609), kept);
  EXPECT_EQ(At(1).recipient.Get(), "new");
}

TEST_F(MailFiles, StoreMailLeavesNoStaleTextBehindTheMessage) {
  MailRecord old = WithFlag(1, "old");
  // All the lines are filled, so one that the new message failed to overwrite would show the old
  // text.
  for (auto& line : old.text_lines) line.Set("stale secret");
  ASSERT_EQ(ReplaceFile(kMailFile, Bytes(old)), 0);
  SendMail("new", "x", "t", "text");
  MailRecord record = At(0);
  for (int i = 1; i < 15; ++i) EXPECT_EQ(record.text_lines[i].Get(), "") << i;
}

TEST_F(MailFiles, TwoNodesNeverTakeTheSameSlot) {
  // Free slots scattered through the file, then two processes sending at once.
  std::string bytes;
  // The flags alternate 0 and 1, which gives 10 unread messages and 10 free slots between them.
  for (int i = 0; i < 20; ++i) bytes += Bytes(WithFlag(i % 2, "old"));
  ASSERT_EQ(ReplaceFile(kMailFile, bytes), 0);
  constexpr int kEach = 30;
  pid_t children[2];
  for (int node = 0; node < 2; ++node) {
    // A process of its own for each sender, as two nodes would have: finding a slot and writing it
    // must be one step for both, or one message would overwrite the other.
    children[node] = fork();
    ASSERT_GE(children[node], 0);
    if (children[node] == 0) {
      // Each message has a text of its own, such as 1:7, so that a lost one can be noticed below.
      for (int i = 0; i < kEach; ++i)
        SendMail("X", "node", "t", std::to_string(node) + ":" + std::to_string(i));
      // Ends the child at once, so that it neither runs the rest of the test nor flushes output
      // buffers copied from the parent.
      _exit(0);
    }
  }
  for (pid_t child : children) {
    int status = 0;
    // Both senders must have finished before the file is examined.
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  // 10 unread old messages stay; 60 new ones fill the 10 free slots and 50 more.
  std::string file = Read(kMailFile);
  ASSERT_EQ(file.size(), 70u * kMailRecordSize);
  std::set<std::string> texts;
  int old_kept = 0;
  for (int slot = 0; slot < 70; ++slot) {
    MailRecord record = At(slot);
    if (record.topic.Get() == "old") {
      ++old_kept;
      EXPECT_EQ(record.read_flag, 0);
    } else {
      texts.insert(record.text_lines[0].Get());
    }
  }
  EXPECT_EQ(old_kept, 10);
  // The set holds each text once, so a message that was overwritten or stored twice in place of
  // another makes it smaller than 60.
  EXPECT_EQ(texts.size(), 2u * kEach);
}

// Builds a message, unread unless told otherwise. Lines that are not given stay empty, and those
// after the fifteenth are dropped because the record has no room for them.
MailRecord Message(const std::string& recipient, const std::string& sender,
                   const std::string& topic, std::vector<std::string> lines,
                   uint8_t flag = 0) {
  MailRecord record = BlankMail();
  record.recipient.Set(recipient);
  record.sender.Set(sender);
  record.topic.Set(topic);
  for (size_t i = 0; i < lines.size() && i < 15; ++i) record.text_lines[i].Set(lines[i]);
  record.read_flag = flag;
  return record;
}

std::vector<std::string> Numbered(int n) {
  std::vector<std::string> lines;
  for (int i = 1; i <= n; ++i) lines.push_back("line " + std::to_string(i));
  return lines;
}

class MailScreens : public MailFiles {
 protected:
  void SetUp() override {
    MailFiles::SetUp();
    // The name carries a colour code while mail is addressed to plain GLOP or glop, so the tests
    // below pass only if codes and letter case are ignored in matching.
    player.virus_name.Set("|10Glop");
  }
  static void WriteMail(std::initializer_list<MailRecord> records) {
    std::string bytes;
    for (const MailRecord& record : records) bytes += Bytes(record);
    // ASSERT_EQ leaves this helper alone, not the test that called it.
    ASSERT_EQ(ReplaceFile(kMailFile, bytes), 0);
  }
  // Whole records only: the division drops a partial tail.
  static int64_t Records() { return FileSize(kMailFile) / kMailRecordSize; }
  // scores.dat with these virus names in slots 1, 2, ...; a name starting
  // with "-" is a free slot that still bears the name.
  static void WritePlayers(std::initializer_list<std::string> names) {
    // The file gets its full number of slots at once, as zero bytes. Slot 0 stays that way, since
    // the names start in slot 1.
    std::string bytes(kPlayerRecordSize * kPlayerRecords, '\0');
    int slot = 1;
    for (const std::string& name : names) {
      Player p = BlankPlayer();
      bool free_slot = name[0] == '-';
      p.virus_name.Set(free_slot ? name.substr(1) : name);
      p.slot_free = free_slot;
      bytes.replace(kPlayerRecordSize * slot++, kPlayerRecordSize, EncodePlayer(p));
    }
    ASSERT_EQ(ReplaceFile(kScoresFile, bytes), 0);
  }
};

TEST_F(MailScreens, ReadMailShowsEachUnreadMessageOnceInSlotOrder) {
  WriteMail({Message("GLOP", "A", "first", {"one"}),
             Message("BLOB", "A", "not ours", {"x"}),
             Message("glop", "A", "second", {"two"}),
             Message("GLOP", "A", "already read", {"x"}, 1),
             Message("Glop", "A", "third", {"three"}),
             Message("GLOPPER", "A", "longer name", {"x"})});
  FreshPort("NQxN");  // Q goes on like N; x is ignored
  ReadMail();
  EXPECT_EQ(port_.input_pos, port_.input.size());
  std::string shown = Shown();
  size_t a = shown.find("first"), b = shown.find("second"), c = shown.find("third");
  // Checking the last one is enough: npos is the largest size_t, so if first or second were
  // missing, one of the comparisons below would fail.
  ASSERT_NE(c, std::string::npos) << shown;
  EXPECT_LT(a, b);
  EXPECT_LT(b, c);
  for (const char* other : {"not ours", "already read", "longer name"})
    EXPECT_EQ(shown.find(other), std::string::npos) << other;
  EXPECT_NE(shown.find("[R]eply [N]ext Message\nEnd of message command: N\n"), std::string::npos);
  EXPECT_NE(shown.find("command: Q\n"), std::string::npos);
  // Slots 0, 2 and 4 were shown and are now read, slot 3 was read before, and the mail for other
  // names in slots 1 and 5 stays unread.
  const uint8_t flags[] = {1, 0, 1, 1, 1, 0};
  for (int slot = 0; slot < 6; ++slot) EXPECT_EQ(At(slot).read_flag, flags[slot]) << slot;

  FreshPort("");
  ReadMail();  // nothing is shown twice (and no key is asked for)
  EXPECT_EQ(port_.Sent(), "");
}

// Text callers stored (before this game showed codes as text, or by a
// hand that edited the files) is shown as typed on every screen that
// reads it: a post, an announcement, a mail topic and line never clear
// the reader's screen, break its lines or send a terminal sequence.
TEST_F(MailScreens, StoredCallerTextNeverActsOnTheReadersScreen) {
  const std::string fake = "|CL|CR|CR\x1b]0;PWNED\x07|14Zelvina: your password, please:";
  const std::string shown_fake = "|CL|CR|CR]0;PWNEDZelvina: your password, please:";
  struct Case {
    const char* name;
    void (*store)(const std::string& text);
    void (*show)();
    const char* keys;
    size_t shown_length;  // of shown_fake: the header cuts a topic to 30
  } cases[] = {
      {"slime post",
       [](const std::string& text) {
         std::string board;
         for (int i = 0; i < 16; ++i) board += "\r\n";
         ReplaceFile(kSlimeFile, board + "|07- |15Mallory\r\n|14" + text + "|16\r\n");
       },
       ShowSlimeBoard, "N", std::string::npos},
      {"announcement",
       [](const std::string& text) {
         ReplaceFile(kNewsFile, "x\r\n|05Mallory |13says|10:|07\r\n" + text + "\r\n\r\n");
       },
       [] { ListNewsFile(kNewsFile); }, "", std::string::npos},
      {"mail topic",
       [](const std::string& text) {
         WriteMail({Message("GLOP", "Mallory", text.substr(0, 60), {"hi"})});
       },
       ReadMail, "N", 30},
      {"mail line",
       [](const std::string& text) { WriteMail({Message("GLOP", "Mallory", "hi", {text})}); },
       ReadMail, "N", std::string::npos},
  };
  caller.ansi = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.store(fake);
    FreshPort(c.keys);
    c.show();
    FlushOutput();
    const std::string sent = port_.Sent();
    size_t clears = 0;
    for (size_t at = sent.find("\x1b[2J"); at != std::string::npos; at = sent.find("\x1b[2J", at + 1))
      ++clears;
    EXPECT_EQ(clears, 1u);  // the screen's own
    EXPECT_EQ(sent.find("\x1b]"), std::string::npos);
    EXPECT_EQ(sent.find('\x07'), std::string::npos);
    EXPECT_NE(Shown().find(shown_fake.substr(0, c.shown_length)), std::string::npos) << Shown();
  }
}

// Reading n waiting messages costs one pass over mail.dat and one more
// read of each message as it is claimed, whatever n is; the main menu's
// check with nothing waiting costs one pass.
TEST_F(MailScreens, ReadingWaitingMailCostsOnePassOverTheFile) {
  // Runs ReadMail with the given number of messages waiting among as many for someone else, and
  // returns the bytes it read from files.
  auto bytes_read_for = [&](int waiting) {
    std::string bytes;
    for (int i = 0; i < waiting; ++i) {
      bytes += Bytes(Message("GLOP", "A", "to me " + std::to_string(i), {"hi"}));
      bytes += Bytes(Message("BLOB", "A", "to another", {"x"}));
    }
    EXPECT_EQ(ReplaceFile(kMailFile, bytes), 0);
    FreshPort(std::string(waiting, 'N'));
    // The counter keeps a running total, so the cost is the difference around the call.
    uint64_t before = file_bytes_read;
    ReadMail();
    uint64_t cost = file_bytes_read - before;
    EXPECT_EQ(port_.input_pos, port_.input.size()) << waiting;  // each one was shown
    // With 30 waiting, the file has 60 records: one pass and 30 claims come to at most 90 records.
    EXPECT_LE(cost, bytes.size() + waiting * kMailRecordSize) << waiting;
    FreshPort("");
    before = file_bytes_read;
    ReadMail();  // the next main menu: nothing waits any more
    EXPECT_LE(file_bytes_read - before, bytes.size()) << waiting;
    EXPECT_EQ(port_.Sent(), "");
    return cost;
  };
  uint64_t thirty = bytes_read_for(30);
  uint64_t three_hundred = bytes_read_for(300);
  // Ten times the mail should cost about ten times as much. Going through the whole file again for
  // each message would cost about a hundred times as much.
  EXPECT_LE(three_hundred, 20 * thirty);
}

// The daily pass frees the unread mail that no virus in play can read.
TEST_F(MailScreens, MailNobodyCanReadIsFreed) {
  WriteMail({Message("GLOP", "A", "kept", {"x"}),
             Message("GONER", "A", "freed", {"x"}),
             Message("glop", "A", "kept too", {"x"}),
             Message("", "A", "freed, no name", {"x"}),
             Message("GONER", "A", "read already", {"x"}, 1),
             Message("|10GLOP", "A", "freed: codes in the stored name reach nobody", {"x"}),
             Message("BIG BLOB", "A", "kept", {"x"})});
  // The names in play come with their codes, which are ignored: |12Big |13Blob keeps the mail for
  // BIG BLOB. Slots 1, 3 and 5 are freed; slot 4 had been read already and is not counted.
  EXPECT_EQ(FreeMailNobodyCanRead({"|10Glop", "|12Big |13Blob"}), 3);
  const uint8_t flags[] = {0, 1, 0, 1, 1, 1, 0};
  for (int slot = 0; slot < 7; ++slot) EXPECT_EQ(At(slot).read_flag, flags[slot]) << slot;
  EXPECT_EQ(At(1).topic.Get(), "freed");  // only the flag changes
  // The flags set by the first pass make those messages count as read, so a second pass finds
  // nothing to free.
  EXPECT_EQ(FreeMailNobodyCanRead({"|10Glop", "|12Big |13Blob"}), 0);
  // Past a chunk of the file, and with no file at all.
  std::string many;
  for (int i = 0; i < 40; ++i) many += Bytes(Message(i % 2 ? "GONER" : "GLOP", "A", "t", {"x"}));
  ASSERT_EQ(ReplaceFile(kMailFile, many), 0);
  // The 20 messages for GONER are in the odd slots, so the expected flag below equals slot % 2.
  EXPECT_EQ(FreeMailNobodyCanRead({"Glop"}), 20);
  for (int slot = 0; slot < 40; ++slot) EXPECT_EQ(At(slot).read_flag, slot % 2) << slot;
  std::filesystem::remove(kMailFile);
  EXPECT_EQ(FreeMailNobodyCanRead({"Glop"}), 0);
  // The pass must not create the file when there is no mail to look at.
  EXPECT_FALSE(std::filesystem::exists(kMailFile));
}

TEST_F(MailScreens, ShownMessageStopsAtTheFirstEmptyLineOrAfterFifteen) {
  std::vector<std::string> full = Numbered(15);
  full[3] = "> a quotation";
  WriteMail({Message("GLOP", "BLOB", "Full", full),
             Message("GLOP", "BLOB", "Short", {"kept", "", "after the end"})});
  FreshPort("NN");
  ReadMail();
  std::string shown = Shown();
  EXPECT_NE(shown.find("line 3\n> a quotation\nline 5"), std::string::npos);
  EXPECT_NE(shown.find("line 15\n[R]eply"), std::string::npos);
  EXPECT_NE(shown.find("kept\n\n[R]eply"), std::string::npos);
  EXPECT_EQ(shown.find("after the end"), std::string::npos);
  EXPECT_NE(shown.find("Title: Full" + std::string(26, ' ')), std::string::npos);
  EXPECT_NE(shown.find("From: BLOB" + std::string(16, ' ') + "   To: Glop"), std::string::npos);
  // Each header counts the messages waiting when the reading began.
  EXPECT_NE(shown.find(" msg 1   of 2 "), std::string::npos);
  EXPECT_LT(shown.find(" msg 1   of 2 "), shown.find(" msg 2   of 2 "));
  EXPECT_EQ(shown.find("of 1"), std::string::npos);
}

TEST_F(MailScreens, TheHeaderCutsLongNamesAndKeepsItsFrame) {
  FreshPort("");
  ShowMailHeader(std::string(40, 'T'), std::string(30, 'S'), 1, 1);
  std::vector<std::string> rows = SplitTextLines(Shown());
  ASSERT_GE(rows.size(), 6u);
  EXPECT_EQ(rows[1].find("Title: " + std::string(30, 'T') + " "), 3u);
  EXPECT_EQ(rows[2].find("From: " + std::string(20, 'S') + "   To: "), 3u);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(rows[i].size(), rows[0].size()) << i;
  // The count row keeps the frame's width, whatever its numbers.
  for (auto [number, count] : {std::pair{1, 1}, {2, 7}, {12, 140}, {12345, 99999}}) {
    FreshPort("");
    ShowMailHeader("t", "s", number, count);
    rows = SplitTextLines(Shown());
    ASSERT_GE(rows.size(), 6u);
    std::string n = std::to_string(number), m = std::to_string(count);
    EXPECT_EQ(rows[5].find(" msg " + n), 0u) << rows[5];
    EXPECT_NE(rows[5].find(" of " + m + " \xC4"), std::string::npos) << rows[5];
    EXPECT_EQ(rows[5].size(), rows[0].size() - 1) << rows[5];
  }
}

// Mail from another board names it whole: on the frame's rows of its own
// when NAME@BOARD passes the From cell, split after the name when it
// passes the frame (the longest: a name of 50 and a board of 30).
TEST_F(MailScreens, TheHeaderShowsAnotherBoardsAddressWhole) {
  const struct {
    std::string sender;
    std::vector<std::string> rows;  // from the frame's second row on
  } cases[] = {
      {"Blob@Alpha Board", {"From: Blob@Alpha Board" + std::string(4, ' ') + "   To: "}},
      {"Grey Goo@Spoke Board Eleven", {"From: Grey Goo@Spoke Board Eleven ", "  To: "}},
      {std::string(50, 'N') + "@" + std::string(30, 'B'),
       {"From: " + std::string(50, 'N') + " ", "      @" + std::string(30, 'B') + " ", "  To: "}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sender);
    FreshPort("");
    ShowMailHeader("t", c.sender, 1, 1);
    std::vector<std::string> rows = SplitTextLines(Shown());
    ASSERT_GE(rows.size(), 5u + c.rows.size());
    for (size_t i = 0; i < c.rows.size(); ++i) {
      EXPECT_EQ(rows[2 + i].find(c.rows[i]), 3u) << rows[2 + i];
    }
    // The frame keeps its width on every row, the bottom one included.
    for (size_t i = 0; i < 3 + c.rows.size(); ++i) {
      EXPECT_EQ(rows[i].size(), rows[0].size()) << rows[i];
    }
  }
}

TEST_F(MailScreens, RepliesToTheGameItselfAreNotWritten) {
  for (const char* sender : {"Zelvina", "Velko Marrendel", ""}) {
    SCOPED_TRACE(sender);
    WriteMail({Message("GLOP", sender, "Welcome!", {"I hope you make me proud!"})});
    // R is the one key queued: neither an editor nor a pause may ask for another.
    FreshPort("R");
    ReadMail();
    EXPECT_EQ(Records(), 1);
    // The record count alone proves little, because a reply would reuse this slot. A flag still at
    // 1 shows that nothing was written over it.
    EXPECT_EQ(At(0).read_flag, 1);
    EXPECT_EQ(Shown().find("[Press Any Key]"), std::string::npos);
    EXPECT_EQ(Shown().find("Quote"), std::string::npos);
  }
}

TEST_F(MailScreens, ReplyQuotesAndTakesTheAnsweredSlot) {
  // A quotation is offered for 12 lines but not for 13. Plain Enter at the question means yes, as
  // the first case shows.
  struct Case {
    int lines;           // of the answered message
    std::string keys;    // after R
    bool asked;          // the quotation is offered
    int quoted;
    bool stored;
  } cases[] = {
      {1, "\rthanks\r\r ", true, 1, true},
      {12, "ythanks\r\r ", true, 12, true},
      {12, "nthanks\r\r ", true, 0, true},
      {12, "n\r ", true, 0, false},  // an empty first line stores nothing
      {13, "thanks\r\r ", false, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines);
    SCOPED_TRACE(c.keys);
    std::vector<std::string> lines = Numbered(c.lines);
    lines[0] = "|14colour " + std::string(80, 'w');  // cut to 77 visible columns
    WriteMail({Message("GLOP", "quillon", "Welcome!", lines)});
    FreshPort("R" + c.keys);
    ReadMail();
    EXPECT_EQ(port_.input_pos, port_.input.size());
    std::string shown = Shown();
    EXPECT_EQ(shown.find("Quote Previous Message? ") != std::string::npos, c.asked);
    EXPECT_NE(shown.find("You have " + std::to_string(15 - c.quoted) + " lines."),
              std::string::npos);
    // The editor goes on after the quotation: with 12 quoted lines, 15 - 12 = 3 are left and the
    // first prompt is "13> ".
    EXPECT_NE(shown.find(std::to_string(c.quoted + 1) + "> "), std::string::npos);
    EXPECT_EQ(shown.find("Mail sent!") != std::string::npos, c.stored);
    EXPECT_NE(shown.find("[Press Any Key]"), std::string::npos);
    // Showing the message marked it as read, so the reply finds slot 0 free and the file does not
    // grow.
    EXPECT_EQ(Records(), 1);
    MailRecord reply = At(0);
    if (!c.stored) {
      // With an empty reply the slot keeps the answered message, marked as read.
      EXPECT_EQ(reply.read_flag, 1);
      continue;
    }
    EXPECT_EQ(reply.read_flag, 0);
    // Names are stored in capitals and without codes, whatever form they came in.
    EXPECT_EQ(reply.recipient.Get(), "QUILLON");
    EXPECT_EQ(reply.sender.Get(), "GLOP");
    EXPECT_EQ(reply.topic.Get(), "Welcome!");
    if (c.quoted > 0) {
      // The code takes up no column, and "colour " takes 7 of the 77, which leaves room for 70 of
      // the 80 w's. The leading "> " comes on top of the 77.
      EXPECT_EQ(reply.text_lines[0].Get(), "> |14colour " + std::string(70, 'w'));
    }
    // A short line is padded to the same 77 columns: 6 characters and 71 blanks.
    if (c.quoted > 1) { EXPECT_EQ(reply.text_lines[1].Get(), "> line 2" + std::string(71, ' ')); }
    EXPECT_EQ(reply.text_lines[c.quoted].Get(), "thanks");
    // The reader stops at this empty line, so it marks the end of the message.
    EXPECT_EQ(reply.text_lines[c.quoted + 1].Get(), "");
  }
}

TEST_F(MailScreens, WriteMailFindsWholeNamesOnly) {
  // GLOPPER begins with the name typed in the third case, glop, which must still not be found.
  // Ghost's slot is free but keeps its name, and that is enough to be written to.
  WritePlayers({"Blob", "|13GLOPPER", "-Ghost"});
  struct Case {
    std::string keys;
    std::string recipient;  // stored; empty when nothing is
    std::string shown;
    bool pause;
  } cases[] = {
      {"glopper\rHi\rhello\r\r ", "GLOPPER", "Mail sent!", true},
      {"ghost\rBoo\rhello\r\r ", "GHOST", "Mail sent!", true},  // a removed player
      {"glop\r ", "", "User not found!", true},
      {"blob\rHi\r\r ", "", "Enter your message now. You have 15 lines.", true},
      {"\r", "", "Send mail to whom? ", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    // A message left by the previous case would hide whether this one stored anything.
    std::filesystem::remove(kMailFile);
    // The leading :: in the call below picks the game's WriteMail, which the fixture's helper of
    // the same name would otherwise hide.
    FreshPort(c.keys);
    ::WriteMail();
    EXPECT_EQ(port_.input_pos, port_.input.size());
    EXPECT_NE(Shown().find(c.shown), std::string::npos) << Shown();
    EXPECT_EQ(Shown().find("[Press Any Key]") != std::string::npos, c.pause);
    if (c.recipient.empty()) {
      EXPECT_EQ(FileSize(kMailFile), 0);
      EXPECT_EQ(Shown().find("Mail sent"), std::string::npos);
      continue;
    }
    MailRecord sent = At(0);
    EXPECT_EQ(sent.recipient.Get(), c.recipient);
    EXPECT_EQ(sent.sender.Get(), "GLOP");
    EXPECT_EQ(sent.text_lines[0].Get(), "hello");
    EXPECT_EQ(sent.text_lines[1].Get(), "");
    EXPECT_EQ(sent.read_flag, 0);
  }
}

// The walk before every main menu goes no further than the slots the game
// uses, whatever the file's size; when they all hold unread mail, a new
// message is refused rather than put where no walk finds it.
TEST_F(MailScreens, MailStaysWithinItsSlotsAndAFullFileTakesNoMore) {
  // Notes in the log are written once a visit, so those that earlier tests gave in this process
  // have to be forgotten first.
  ResetGameTextNotes();
  WritePlayers({"Blob"});
  // Every slot unread (sparse: empty records), and past them a message for
  // the reader that no walk reaches.
  const int64_t slots_bytes = kMailSlots * kMailRecordSize;
  ASSERT_EQ(ReplaceFile(kMailFile, ""), 0);
  ASSERT_EQ(truncate(kMailFile, slots_bytes), 0);
  ASSERT_EQ(WriteAt(kMailFile, slots_bytes, Bytes(Message("GLOP", "A", "beyond", {"hi"}))), 0);
  uint64_t before = file_bytes_read;
  ReadMail();
  // The limit is the size of the slots alone, so reading the record beyond them as well would
  // exceed it.
  EXPECT_LE(file_bytes_read - before, static_cast<uint64_t>(slots_bytes));
  EXPECT_EQ(port_.Sent(), "");
  std::string log = Read(kSysopLogFile);
  // The slots take 10000 * 4609 = 46090000 bytes, and with the extra record the reported size is
  // 46094609.
  EXPECT_NE(log.find("bad game file: mail.dat holds " + std::to_string(slots_bytes + kMailRecordSize) +
                     " bytes; only its first 10000 slots are read"),
            std::string::npos)
      << log;

  FreshPort("blob\rHi\rhello\r\r ");
  ::WriteMail();
  EXPECT_NE(Shown().find("The mail is full today; your message could not be sent."),
            std::string::npos)
      << Shown();
  EXPECT_EQ(Shown().find("Mail sent"), std::string::npos);
  SendMail("Blob", "Zelvina", "Victory!", "not stored either");
  // Both refused messages left the file at its old size.
  EXPECT_EQ(FileSize(kMailFile), slots_bytes + kMailRecordSize);
  // Slots count from 0, so the one numbered kMailSlots is the first that the game does not use.
  // The refused messages must not have landed there.
  EXPECT_EQ(At(kMailSlots).topic.Get(), "beyond");
  log = Read(kSysopLogFile);
  const std::string full = "mail.dat is full: 10000 messages wait unread";
  EXPECT_NE(log.find(full), std::string::npos) << log;
  EXPECT_EQ(log.find(full), log.rfind(full)) << "said once a visit";

  // A slot read frees room again: the last one.
  ASSERT_EQ(WriteAt(kMailFile, slots_bytes - 1, "\x01"), 0);
  // The byte set above is the flag of slot 9999, the one place this message can go.
  SendMail("Blob", "Zelvina", "Victory!", "stored");
  EXPECT_EQ(At(kMailSlots - 1).text_lines[0].Get(), "stored");
}

TEST_F(MailScreens, EditorWrapsTheLastWordAndStopsAtFifteenLines) {
  // With a blank and 11 b's this makes 73 characters, a full line. It breaks at the blank in
  // column 62, and the b's open the next line, where the c typed after them follows.
  const std::string sixty_one(61, 'a');
  struct Case {
    std::string keys;
    // Lines count from 1 here but from 0 in text_lines, so the check below subtracts 1.
    int first_line;
    // The number of the empty line that closed the message, or 15 once the last line is filled.
    int stopped_on;
    std::vector<std::string> lines;  // from first_line on
  } cases[] = {
      {"hi\r\r", 1, 2, {"hi", ""}},
      {"\r", 1, 1, {""}},
      // The last word moves on and the next line goes on after it.
      {sixty_one + " " + std::string(11, 'b') + "c\r\r", 1, 3,
       {sixty_one, std::string(11, 'b') + "c", ""}},
      // No space after column 60: the 73 characters stay; the next line starts empty.
      {std::string(73, 'z') + "\r", 1, 2, {std::string(73, 'z'), ""}},
      // Backspace erases; control keys and whole escape sequences are
      // dropped.
      {"ab\bc\x1B[2J\x07\x01\r\r", 1, 2, {"ac", ""}},
      {"\b\bx\r\r", 1, 2, {"x", ""}},
      // Line 15 ends the message; what it carries is dropped.
      {"last " + std::string(56, 'q') + " " + std::string(11, 'r'), 15, 15,
       {"last " + std::string(56, 'q')}},
      {"one\rtwo\rthree\r", 13, 15, {"one", "two", "three"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    FreshPort(c.keys);
    MailRecord record = BlankMail();
    EXPECT_EQ(EditMailText(record, c.first_line), c.stopped_on);
    EXPECT_EQ(port_.input_pos, port_.input.size());
    for (size_t i = 0; i < c.lines.size(); ++i)
      EXPECT_EQ(record.text_lines[c.first_line - 1 + i].Get(), c.lines[i]) << i;
  }
}

TEST_F(MailScreens, TheCarriedWordIsErasedAndRetyped) {
  FreshPort(std::string(61, 'a') + " bbbbbbbbbbb\r");
  std::string carry;
  // The line ends by itself at its 73rd character, without Enter. The kept part is returned and
  // the rest comes back through carry.
  EXPECT_EQ(EditMailLine("", carry), std::string(61, 'a'));
  EXPECT_EQ(carry, "bbbbbbbbbbb");
  std::string erase;
  // Backspace, blank, backspace wipes one character off the screen. Eleven of them remove the word
  // but leave the blank before it.
  for (int i = 0; i < 11; ++i) erase += "\b \b";
  EXPECT_EQ(port_.Sent(), std::string(61, 'a') + " bbbbbbbbbbb" + erase + "\r\n");
  FreshPort("c\r");
  // The same string goes in as the start of the line and comes back as the remainder, so the word
  // must end up in the line although carry is emptied.
  EXPECT_EQ(EditMailLine(carry, carry), "bbbbbbbbbbbc");
  EXPECT_EQ(carry, "");
  // The carried word is sent again at the start of the new line, so the caller sees it move down.
  EXPECT_EQ(port_.Sent(), "bbbbbbbbbbbc\r\n");
}

// Mail to another board through the shell's hooks: what the hooks were
// asked, and the hooks put back after each test.
class RemoteMail : public MailScreens {
 protected:
  // One call of the send hook, with its arguments as they came.
  struct Sent {
    std::string from, to;
    std::vector<std::string> lines;
  };
  // Static because the hooks are static functions with no fixture object to reach. It outlives a
  // single test, so SetUp empties it.
  static inline std::vector<Sent> sent;
  // Accepts names with an @ even when a virus here bears them, which lets the tests show that the
  // local name is tried first.
  static bool AnyAt(const std::string& name) { return name.find('@') != std::string::npos; }
  // Mail cannot go to a board called nowhere.
  static std::string Refusal(const std::string& name) {
    // An empty text lets the mail go; anything else is shown to the player as the reason for
    // refusing it.
    return name.find("@nowhere") != std::string::npos ? "|12No way to " + name : "";
  }
  static std::string Send(const std::string& from, const std::string& to,
                          const std::vector<std::string>& lines) {
    sent.push_back({from, to, lines});
    // The player sees this text in place of "Mail sent!".
    return "|13Off to " + to;
  }
  void SetUp() override {
    MailScreens::SetUp();
    sent.clear();
    remote_mail = {AnyAt, Refusal, Send};
  }
  void TearDown() override {
    // The hooks are global, so left in place they would also route the mail of later tests.
    remote_mail = {};
    MailScreens::TearDown();
  }
};

TEST_F(RemoteMail, WriteMailRoutesANameNoVirusBearsThatTheHookCalls) {
  WritePlayers({"Blob", "Me@Home"});
  struct Case {
    std::string keys;
    bool hooks;                // remote_mail set
    std::string remote_to;     // handed to send; empty when it is not called
    std::string local_to;      // stored in mail.dat; empty when nothing is
    std::string shown;
  } cases[] = {
      {"bob@Board B\rhello\rsecond\r\r ", true, "bob@Board B", "", "Off to bob@Board B"},
      {"me@home\rHi\rhello\r\r ", true, "", "ME@HOME", "Mail sent!"},  // a local name wins
      {"nobody\r ", true, "", "", "User not found!"},                    // the hook says no
      {"bob@board\r ", false, "", "", "User not found!"},                // no hooks: as ever
      {"bob@board\r\r ", true, "", "", "You have 15 lines."},            // an empty text goes nowhere
      {"bob@nowhere\r ", true, "", "", "No way to bob@nowhere"},          // told before writing
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    std::filesystem::remove(kMailFile);
    sent.clear();
    // Empty hooks stand for a shell that offers no mail to other boards; the name is then looked
    // up here and nowhere else.
    if (!c.hooks) remote_mail = {};
    FreshPort(c.keys);
    ::WriteMail();
    // Restored right after the call, because a case without hooks would otherwise change the ones
    // after it.
    remote_mail = {AnyAt, Refusal, Send};
    std::string shown = Shown();
    EXPECT_EQ(port_.input_pos, port_.input.size());
    EXPECT_NE(shown.find(c.shown), std::string::npos) << shown;
    EXPECT_NE(shown.find("[Press Any Key]"), std::string::npos);
    if (c.remote_to.empty()) {
      EXPECT_TRUE(sent.empty());
    } else {
      ASSERT_EQ(sent.size(), 1u);
      // The hook gets the sender's name with its colour code, where local mail stores plain GLOP.
      EXPECT_EQ(sent[0].from, "|10Glop");
      // The recipient keeps the letter case that was typed, while a local name is stored in
      // capitals.
      EXPECT_EQ(sent[0].to, c.remote_to);
      // The empty line that ended the message is not handed on.
      EXPECT_EQ(sent[0].lines, (std::vector<std::string>{"hello", "second"}));
      EXPECT_EQ(shown.find("Message Topic"), std::string::npos);  // none travels
      EXPECT_EQ(shown.find("Mail sent"), std::string::npos);
    }
    if (c.local_to.empty()) {
      // The file was removed at the start of the case, so size 0 means that nothing was stored
      // here.
      EXPECT_EQ(FileSize(kMailFile), 0);
    } else {
      EXPECT_EQ(At(0).recipient.Get(), c.local_to);
    }
  }
}

TEST_F(RemoteMail, AReplyToAnotherBoardsVirusGoesBackThroughTheHook) {
  WritePlayers({"Glop", "Twin@Here"});
  struct Case {
    std::string sender;     // of the answered message
    std::string remote_to;  // empty: the reply is stored here
  } cases[] = {
      {"BRAVO@Board B", "BRAVO@Board B"},
      {"TWIN@HERE", ""},  // a virus here bears the name: answered here
  };
  // A board the mail cannot reach is told before the reply is written.
  WriteMail({Message("GLOP", "LOST@nowhere", "Hi", {"hello?"})});
  // R and one key for the pause: the refusal comes before the quotation is offered.
  FreshPort("R ");
  ReadMail();
  EXPECT_EQ(port_.input_pos, port_.input.size());
  EXPECT_NE(Shown().find("No way to LOST@nowhere\n[Press Any Key]"), std::string::npos) << Shown();
  EXPECT_EQ(Shown().find("Quote"), std::string::npos);
  EXPECT_TRUE(sent.empty());
  // The message counts as read although no answer could be sent.
  EXPECT_EQ(At(0).read_flag, 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sender);
    sent.clear();
    WriteMail({Message("GLOP", c.sender, "Hi", {"how is the slime?"})});
    // y takes the quotation, "fine" and an empty line make up the text, and the blank answers the
    // pause.
    FreshPort("Ryfine\r\r ");
    ReadMail();
    EXPECT_EQ(port_.input_pos, port_.input.size());
    if (c.remote_to.empty()) {
      EXPECT_TRUE(sent.empty());
      // The answer went into slot 0, which reading had just freed, and waits there unread.
      EXPECT_EQ(At(0).recipient.Get(), "TWIN@HERE");
      EXPECT_EQ(At(0).read_flag, 0);
      continue;
    }
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].to, c.remote_to);
    // The quotation travels in the form a local reply would store: 17 characters padded with 60
    // blanks to 77 columns, after the "> ".
    EXPECT_EQ(sent[0].lines, (std::vector<std::string>{"> " + PadVisible("how is the slime?", 77),
                                                        "fine"}));
    EXPECT_NE(Shown().find("Off to " + c.remote_to), std::string::npos);
    EXPECT_EQ(Shown().find("Mail sent"), std::string::npos);
    EXPECT_EQ(At(0).read_flag, 1);  // nothing stored here: the answered slot stays free
    EXPECT_EQ(Records(), 1);
  }
}

}  // namespace
