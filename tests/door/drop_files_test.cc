// The drop-file readers against files as BBS software writes them.
#include "door/drop_files.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "tests/temp_game_dir.h"

namespace {

// Feeds hand-built drop files to the door's readers and checks what lands in CallerInfo. A test
// usually starts from a vector of text lines, changes the ones it is about, joins them with Lines,
// writes them through the fixture and passes the path to one reader, or to ReadDropFile, which
// picks the reader by name. Vector indexes count from 0, so index 18 is the nineteenth line of the
// file. Readers answer 0 on success and another code for each kind of failure. GoogleTest builds a
// new fixture for each test, so the temporary folder is not shared between tests.
class DropFilesTest : public ::testing::Test {
 protected:
  // Writes the file and gives its path.
  std::string Write(const std::string& name, const std::string& bytes) {
    dir_.Write(name, bytes);
    return dir_.File(name);
  }
  TempGameDir dir_{TempGameDir::kStayOutside, "drop"};
};

// Lines joined with an ending.
std::string Lines(const std::vector<std::string>& lines, const std::string& end) {
  // The ending follows the last line too, so a file made here ends with a terminator and not in
  // the middle of a line.
  std::string text;
  for (const std::string& line : lines) text += line + end;
  return text;
}

std::vector<std::string> DoorSysLines() {
  // The filler is no number, so a number field read from a line not set below comes out as 0 and
  // not as a plausible value. Index 35 must exist because the alias is the last line the reader
  // needs.
  std::vector<std::string> lines(36, "X");
  lines[0] = "COM2:";
  lines[1] = "19200";
  lines[9] = "Jane Caller";
  lines[13] = "PASSWORD";
  lines[18] = "45";
  lines[19] = "GR";
  lines[20] = "23";
  lines[35] = "Slimequeen";
  return lines;
}

TEST_F(DropFilesTest, DoorSysFieldsWithEveryLineEnding) {
  for (const char* end : {"\r\n", "\n", "\r"}) {
    // PrintToString shows the ending as escapes; the raw CR or LF would be invisible in a failure
    // message.
    SCOPED_TRACE(testing::PrintToString(end));
    CallerInfo info;
    ASSERT_EQ(ReadDoorSys(Write("door.sys", Lines(DoorSysLines(), end)), info), 0);
    EXPECT_EQ(info.comm_port, 2);
    EXPECT_EQ(info.baud_rate, 19200);
    EXPECT_EQ(info.user_name, "Jane Caller");
    EXPECT_EQ(info.minutes_left, 45);
    EXPECT_EQ(info.ansi, 1);
    // One line of the file, index 20, fills both the page length and the screen length.
    EXPECT_EQ(info.page_length, 23);
    EXPECT_EQ(info.screen_length, 23);
    EXPECT_EQ(info.user_alias, "Slimequeen");
    EXPECT_FALSE(info.local_mode);
  }
}

// The port counts only in the form COM, digits, colon: "COM12:" gives 12, while "COM1" without the
// colon gives 0. Graphics must be exactly "GR"; lower case or a trailing blank turns ANSI off,
// although number lines do allow trailing blanks.
TEST_F(DropFilesTest, DoorSysPortAndGraphicsLines) {
  struct Case {
    const char* port_line;
    const char* graphics;
    int port;
    int ansi;
  } cases[] = {
      {"COM0:", "GR", 0, 1}, {"COM1", "GR", 0, 1},  {"COM12:", "NG", 12, 0},
      {"C:", "gr", 0, 0},    {"COM1:", "GR ", 1, 0}, {"", "", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.port_line);
    std::vector<std::string> lines = DoorSysLines();
    lines[0] = c.port_line;
    lines[19] = c.graphics;
    CallerInfo info;
    ASSERT_EQ(ReadDoorSys(Write("DOOR.SYS", Lines(lines, "\r\n")), info), 0);
    EXPECT_EQ(info.comm_port, c.port);
    EXPECT_EQ(info.ansi, c.ansi);
    // Local mode has no line of its own in this format; it follows from port 0, so an unreadable
    // port line also makes the caller local.
    EXPECT_EQ(info.local_mode, c.port == 0);
  }
}

// Only the first two lines exist. A missing number reads as 0 and a missing name as empty, and the
// reader still reports success, so a cut-off file is not an error.
TEST_F(DropFilesTest, ShortFileReadsMissingLinesAsEmpty) {
  CallerInfo info;
  ASSERT_EQ(ReadDoorSys(Write("door.sys", "COM1:\r\n2400\r\n"), info), 0);
  EXPECT_EQ(info.baud_rate, 2400);
  EXPECT_EQ(info.user_name, "");
  EXPECT_EQ(info.minutes_left, 0);
  EXPECT_EQ(info.page_length, 0);
  EXPECT_EQ(info.user_alias, "");
}

TEST_F(DropFilesTest, NamesAreCutTo30AndLoseControlBytes) {
  std::vector<std::string> lines = DoorSysLines();
  lines[9] = std::string(40, 'n');
  // Only the control bytes go, here ESC and BEL; the printable "[2J" after the ESC stays as
  // harmless text. The literal is split after \x07 because the A of "Alias" is a hex digit and
  // would otherwise be taken into the escape.
  lines[35] = "Evil\x1b[2J\x07" "Alias";
  CallerInfo info;
  ASSERT_EQ(ReadDoorSys(Write("door.sys", Lines(lines, "\r\n")), info), 0);
  EXPECT_EQ(info.user_name, std::string(30, 'n'));
  EXPECT_EQ(info.user_alias, "Evil[2JAlias");
}

TEST_F(DropFilesTest, ChainTxt) {
  // The filler holds bytes above 0x7F, to show that such text on lines the reader does not use
  // disturbs nothing.
  std::vector<std::string> lines(21, "STRAY \xb0\xe9");
  lines[1] = "SLIMEKING";
  lines[2] = "JOHN CALLER";
  lines[9] = "22";
  lines[13] = "1";
  lines[14] = "1";
  lines[15] = "2700.00";
  lines[19] = "57600";
  lines[20] = "3";
  CallerInfo info;
  ASSERT_EQ(ReadChainTxt(Write("CHAIN.TXT", Lines(lines, "\n")), info), 0);
  EXPECT_EQ(info.user_alias, "SLIMEKING");
  EXPECT_EQ(info.user_name, "JOHN CALLER");
  EXPECT_EQ(info.page_length, 22);
  EXPECT_EQ(info.ansi, 1);
  EXPECT_FALSE(info.local_mode);
  // This format gives the time in seconds with a fraction: 2700.00 / 60 = 45 minutes.
  EXPECT_EQ(info.minutes_left, 45);
  EXPECT_EQ(info.baud_rate, 57600);
  EXPECT_EQ(info.comm_port, 3);
  // Index 14 tells a remote caller (1) from a local one (0). The same info is read into again, so
  // local_mode and the minutes must be overwritten, not just set when they differ from a default.
  lines[14] = "0";
  lines[15] = "59";
  ASSERT_EQ(ReadChainTxt(Write("chain.txt", Lines(lines, "\r\n")), info), 0);
  EXPECT_TRUE(info.local_mode);
  // Part of a minute is dropped: 59 seconds are 0 minutes.
  EXPECT_EQ(info.minutes_left, 0);
}

TEST_F(DropFilesTest, DorinfoOf12And13Lines) {
  std::vector<std::string> lines = {"BBS", "SYS", "OP", "COM1", "38400 BAUD,N,8,1",
                                    "0", "JOHN", "CALLER", "TOWN", "1", "30", "42",
                                    "-1"};
  // The longer file comes first because resize only cuts here; going from 12 up to 13 would add an
  // empty line instead of the "-1".
  for (size_t count : {13u, 12u}) {
    lines.resize(count);
    CallerInfo info;
    ASSERT_EQ(ReadDorinfo(Write("DORINFO1.DEF", Lines(lines, "\r\n")), info), 0);
    // This format's port line has no colon, yet COM1 reads as 1, unlike in DOOR.SYS.
    EXPECT_EQ(info.comm_port, 1);
    EXPECT_EQ(info.baud_rate, 0);  // not wholly a number
    EXPECT_EQ(info.user_name, "JOHN CALLER");
    // The file has only a first and a last name, so the joined name serves as the alias as well.
    EXPECT_EQ(info.user_alias, "JOHN CALLER");
    EXPECT_EQ(info.ansi, 1);
    EXPECT_EQ(info.minutes_left, 42);
    // None of the lines holds 24; the reader supplies this page length itself.
    EXPECT_EQ(info.page_length, 24);
  }
  lines[4] = "14400";
  lines[9] = "2";
  CallerInfo info;
  ASSERT_EQ(ReadDorinfo(Write("dorinfo3.def", Lines(lines, "\n")), info), 0);
  EXPECT_EQ(info.baud_rate, 14400);
  EXPECT_EQ(info.ansi, 2);  // plain text: only 1 means ANSI
}

// The handle is kept only if it is open and really a socket; otherwise door32_socket is -1. Local
// mode needs both type 0 and no usable socket: type 0 with a live socket is a remote caller, and
// type 2 with a bad handle stays remote too.
TEST_F(DropFilesTest, Door32SysSocketRules) {
  int pair[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
  int a_pipe[2];
  ASSERT_EQ(pipe(a_pipe), 0);
  struct Case {
    int type;
    int handle;
    bool socket;
    bool local;
  } cases[] = {
      {2, pair[1], true, false},  // telnet on the socket
      {0, pair[1], true, false},  // type 0 written for a telnet caller
      {0, -1, false, true},       // really local
      {2, 987, false, false},     // not open: standard input and output
      {2, a_pipe[0], false, false},  // open but not a socket
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.handle);
    std::string text = Lines({std::to_string(c.type), std::to_string(c.handle),
                              "115200", "Mystic", "3", "Jane Caller", "Slimequeen",
                              "10", "33", "1", "2"},
                             "\r\n");
    CallerInfo info;
    // Starts at a value no case uses, so the check below proves that the reader set it.
    int type = -1;
    ASSERT_EQ(ReadDoor32Sys(Write("door32.sys", text), info, type), 0);
    EXPECT_EQ(type, c.type);
    EXPECT_EQ(info.door32_socket, c.socket ? c.handle : -1);
    EXPECT_EQ(info.local_mode, c.local);
    EXPECT_EQ(info.baud_rate, 115200);
    EXPECT_EQ(info.user_name, "Jane Caller");
    EXPECT_EQ(info.user_alias, "Slimequeen");
    EXPECT_EQ(info.minutes_left, 33);
    EXPECT_EQ(info.ansi, 1);
  }
  for (int fd : {pair[0], pair[1], a_pipe[0], a_pipe[1]}) close(fd);
}

// A caller who overran gets a negative time left from some BBS software:
// no time at all, not the low 16 bits of it.
TEST_F(DropFilesTest, TimeLeftBelowZeroIsNoneAndPastSixteenBitsIsTheMost) {
  std::vector<std::string> door_sys = DoorSysLines();
  // All lines are "1", so the case's own line at index 15 is the only one that can give the
  // expected minutes.
  std::vector<std::string> chain(21, "1");
  std::vector<std::string> dorinfo = {"BBS", "SYS", "OP", "COM1", "2400", "0",
                                      "JOHN", "CALLER", "TOWN", "1", "30", "42"};
  std::vector<std::string> door32 = {"2", "-1", "115200", "Mystic", "3", "Jane",
                                     "Jane", "10", "33", "1", "2"};
  struct Case {
    const char* file;
    std::vector<std::string>* lines;
    size_t line;
    const char* value;
    uint16_t minutes;
  };
  // Plain truncation to 16 bits would turn -5 into 65531 and 65537 into 1. For CHAIN.TXT the limit
  // applies after the division: 3932160 / 60 = 65536, one too many, so 65535.
  const Case cases[] = {
      {"DOOR.SYS", &door_sys, 18, "-5", 0},        {"DOOR.SYS", &door_sys, 18, "-65536", 0},
      {"DOOR.SYS", &door_sys, 18, "0", 0},         {"DOOR.SYS", &door_sys, 18, "7", 7},
      {"CHAIN.TXT", &chain, 15, "-60", 0},         {"CHAIN.TXT", &chain, 15, "-7200.50", 0},
      {"CHAIN.TXT", &chain, 15, "-59", 0},         {"CHAIN.TXT", &chain, 15, "600", 10},
      {"DORINFO1.DEF", &dorinfo, 11, "-1", 0},     {"DORINFO1.DEF", &dorinfo, 11, "12", 12},
      {"DOOR32.SYS", &door32, 8, "-30", 0},        {"DOOR32.SYS", &door32, 8, "33", 33},
      // Past what 16 bits hold: the most they hold, never wrapped round.
      {"DOOR.SYS", &door_sys, 18, "65535", 65535}, {"DOOR.SYS", &door_sys, 18, "65536", 65535},
      {"DOOR.SYS", &door_sys, 18, "65537", 65535}, {"DOOR.SYS", &door_sys, 18, "2147483647", 65535},
      {"CHAIN.TXT", &chain, 15, "3932160", 65535}, {"DORINFO1.DEF", &dorinfo, 11, "99999", 65535},
      {"DOOR32.SYS", &door32, 8, "131072", 65535},
  };
  for (const Case& c : cases) {
    // A copy, because several cases point at the same template and a changed value must not reach
    // the next case.
    std::vector<std::string> lines = *c.lines;
    lines[c.line] = c.value;
    CallerInfo info;
    ASSERT_EQ(ReadDropFile(Write(c.file, Lines(lines, "\r\n")), info), 0) << c.file;
    EXPECT_EQ(info.minutes_left, c.minutes) << c.file << " " << c.value;
  }
}

// Number lines padded with blanks or a tab (some BBS software writes them
// so) read as their number; a word after the number still reads as none.
TEST_F(DropFilesTest, NumberLinesPaddedWithBlanksReadAsTheirNumber) {
  std::vector<std::string> door_sys = DoorSysLines();
  door_sys[1] = "19200 ";
  door_sys[18] = "60   ";
  door_sys[20] = "24\t";
  CallerInfo info;
  ASSERT_EQ(ReadDropFile(Write("DOOR.SYS", Lines(door_sys, "\r\n")), info), 0);
  EXPECT_EQ(info.baud_rate, 19200);
  EXPECT_EQ(info.minutes_left, 60);
  EXPECT_EQ(info.page_length, 24);

  std::vector<std::string> chain(21, "1");
  chain[15] = "3600.00 ";
  ASSERT_EQ(ReadDropFile(Write("CHAIN.TXT", Lines(chain, "\n")), info), 0);
  EXPECT_EQ(info.minutes_left, 60);

  std::vector<std::string> door32 = {"2", "-1", "115200", "Mystic", "3", "Jane",
                                     "Jane", "10", "33 ", "1 ", "2"};
  ASSERT_EQ(ReadDropFile(Write("DOOR32.SYS", Lines(door32, "\r\n")), info), 0);
  EXPECT_EQ(info.minutes_left, 33);
  EXPECT_EQ(info.ansi, 1);

  // The same info still holds 33 minutes from the file before, so the 0 below must come from this
  // read.
  door_sys[18] = "60 minutes";
  ASSERT_EQ(ReadDropFile(Write("DOOR.SYS", Lines(door_sys, "\r\n")), info), 0);
  EXPECT_EQ(info.minutes_left, 0);
}

TEST_F(DropFilesTest, ReaderChosenByTheUpperCasedName) {
  std::string door_sys = Lines(DoorSysLines(), "\r\n");
  Write("door.sys", door_sys);
  CallerInfo info;
  EXPECT_EQ(ReadDropFile(dir_.File("door.sys"), info), 0);
  EXPECT_EQ(info.user_alias, "Slimequeen");
  // Both names in the path: DOOR.SYS wins.
  std::filesystem::create_directory(dir_.File("chain.txt.d"));
  Write("chain.txt.d/door.sys", door_sys);
  // Cleared so that the alias checked next cannot be left over from the first read.
  info = CallerInfo();
  EXPECT_EQ(ReadDropFile(dir_.File("chain.txt.d/door.sys"), info), 0);
  EXPECT_EQ(info.user_alias, "Slimequeen");
  // Neither name exists as a file, yet the answer is 3 and not the 1 of a missing file: the name
  // is judged before anything is opened.
  EXPECT_EQ(ReadDropFile(dir_.File("door.txt"), info), 3);
  EXPECT_EQ(ReadDropFile("LOCAL", info), 3);
}

// The file is on disk in lower case and asked for in upper case, which a case-sensitive file
// system would not match by itself.
TEST_F(DropFilesTest, NameInOtherCaseIsFound) {
  Write("door.sys", Lines(DoorSysLines(), "\r\n"));
  CallerInfo info;
  EXPECT_EQ(ReadDoorSys(dir_.File("DOOR.SYS"), info), 0);
  EXPECT_EQ(info.user_alias, "Slimequeen");
}

TEST_F(DropFilesTest, MissingUnreadableAndEnormousFiles) {
  CallerInfo info;
  info.user_alias = "kept";
  EXPECT_EQ(ReadDoorSys(dir_.File("none.sys"), info), 1);
  // A failed read leaves the caller's data as it was.
  EXPECT_EQ(info.user_alias, "kept");
  // A folder under the wanted name exists but cannot be read as a file, which gives 2 instead of
  // 1.
  std::filesystem::create_directory(dir_.File("door.sys"));
  EXPECT_EQ(ReadDoorSys(dir_.File("door.sys"), info), 2);
  // 20 MB of one line: read up to the bound, no more.
  std::string huge(20 << 20, 'x');
  std::vector<std::string> lines;
  EXPECT_EQ(ReadDropLines(Write("chain.txt", "COM1:\r\n" + huge), 36, lines), 0);
  // The result holds just the lines found, not 36 padded ones, and a line is cut to 255
  // characters.
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1], std::string(255, 'x'));
}

}  // namespace

namespace {

// A drop file of the kind named, with `node` on the line that carries the
// node number (DOOR.SYS line 4, DOOR32.SYS line 11; DORINFOn.DEF and
// CHAIN.TXT have no such line).
std::string NodeDropFile(const std::string& name, const std::string& node) {
  // The cases use both upper and lower case names, so the kind is decided on an upper-cased copy.
  // A name that matches none of the checks gets the DORINFO layout.
  std::string upper = UpperCase(name);
  if (upper.find("DOOR32") != std::string::npos) {
    return Lines({"2", "-1", "38400", "BBS", "7", "Jane", "Jane", "10", "30", "1", node},
                 "\r\n");
  }
  if (upper.find("DOOR.SYS") != std::string::npos) {
    std::vector<std::string> lines = DoorSysLines();
    lines[3] = node;
    return Lines(lines, "\r\n");
  }
  if (upper.find("CHAIN") != std::string::npos) {
    return Lines(std::vector<std::string>(21, "1"), "\r\n");
  }
  return Lines({"BBS", "SYS", "OP", "COM1", "38400", "0", "JANE", "CALLER", "TOWN",
                "1", "30", "42"},
               "\r\n");
}

}  // namespace

TEST_F(DropFilesTest, NodeNumberFromEachKindOfDropFile) {
  struct Case {
    const char* file;
    const char* node_line;
    int32_t node;
  } cases[] = {
      {"DOOR.SYS", "3", 3},
      {"door.sys", "12", 12},
      {"DOOR.SYS", "0", 0},        // none given
      {"DOOR.SYS", "", 0},
      {"DOOR.SYS", "-4", 0},
      {"DOOR.SYS", "node 2", 0},   // not a number
      {"DOOR32.SYS", "5", 5},
      {"door32.sys", "", 0},       // the line left empty
      {"DORINFO3.DEF", "", 3},
      {"dorinfo14.def", "", 14},
      {"DORINFO.DEF", "", 0},      // no number in the name
      {"DORINFO0.DEF", "", 0},
      {"CHAIN.TXT", "", 0},        // CHAIN.TXT names no node
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " line " + c.node_line);
    std::string text = NodeDropFile(c.file, c.node_line);
    CallerInfo info;
    // A value no case expects: where the answer is 0, the reader must have written it and not
    // merely left the field alone.
    info.node = 99;
    ASSERT_EQ(ReadDropFile(Write(c.file, text), info), 0);
    EXPECT_EQ(info.node, c.node);
  }
}

// Works on the path text alone; none of these files is created. A number too large for a node
// gives 0, not the largest value as with the minutes.
TEST(DorinfoNode, DigitsOfTheFileNameOnly) {
  EXPECT_EQ(DorinfoNode("/bbs/node2/DORINFO2.DEF"), 2);
  EXPECT_EQ(DorinfoNode("/bbs/dorinfo7/DORINFO.DEF"), 0);  // a folder's name is not it
  EXPECT_EQ(DorinfoNode("DORINFOA.DEF"), 0);
  EXPECT_EQ(DorinfoNode("DORINFO99999999999.DEF"), 0);    // too long to be a node
}
