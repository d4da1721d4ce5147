// The caller's terminal: the UTF-8 probe at start-up, the translation of
// the game's CP437 on the way out and of UTF-8 keys on the way in, and the
// colours given back at the end.
#include <gtest/gtest.h>

#include "door/door.h"
#include "door/door_internal.h"
#include "door/local_console.h"
#include "door/test_port.h"

namespace {

using door_internal::FindCallerCharset;

constexpr char kProbe[] = "\x1b[6n\xc3\xa9\x1b[6n\x1b[999;999H\x1b[6n";

class CallerTerminalTest : public ::testing::Test {
 protected:
  void SetUp() override { InstallPortForTest(&port_); }
  void TearDown() override { UninstallPortForTest(); }
  std::string Sent() {
    FlushOutput();
    return port_.output;
  }
  MemoryPort port_;
};

TEST_F(CallerTerminalTest, ProbeTellsUtf8FromSingleByteTerminals) {
  struct Case {
    const char* name;
    std::string answer;  // what the terminal sends back
    bool utf8;
    std::string erase;   // what the door sends after the probe
    int rows;            // the screen's rows as the door then knows them
  } cases[] = {
      {"Utf8", "\x1b[5;10R\x1b[5;11R\x1b[24;80R", true, "\x1b[5;10H \x1b[5;10H", 24},
      {"SingleByte", "\x1b[5;10R\x1b[5;12R\x1b[25;80R", false, "\x1b[5;10H  \x1b[5;10H", 25},
      // Wrapped at the right edge: no telling, CP437 stays.
      {"Wrapped", "\x1b[5;80R\x1b[6;2R\x1b[43;132R", false, "\x1b[5;80H  \x1b[5;80H", 43},
      {"TwoAnswers", "\x1b[5;10R\x1b[5;11R", true, "\x1b[5;10H \x1b[5;10H", 0},
      {"OneAnswer", "\x1b[5;10R", false, "\x1b[5;10H  \x1b[5;10H", 0},
      {"Silent", "", false, "\b\b  \b\b", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    InstallPortForTest(&port_);
    port_.input = c.answer;
    port_.input_pos = 0;
    port_.output.clear();
    FindCallerCharset(CallerCharset::kFind);
    EXPECT_EQ(CallerUsesUtf8(), c.utf8);
    EXPECT_EQ(CallerScreenRows(), c.rows);
    // The probe went out at once; its erase waits to go with the first
    // screen, in the same write.
    EXPECT_EQ(port_.output, kProbe);
    EXPECT_EQ(Sent(), kProbe + c.erase);
    // Nothing of it reached the local screen.
    EXPECT_EQ(ConsoleRowText(1), std::string(80, ' '));
  }
}

// The rows come from the line when it tells them, else from the terminal's
// answer, else from the drop file.
TEST_F(CallerTerminalTest, ScreenRowsFromTheLineTheTerminalOrTheDropFile) {
  struct RowsPort : MemoryPort {
    int rows = 0;
    int WindowRows() override { return rows; }
  };
  struct Case {
    const char* name;
    int line_rows;
    const char* answer;
    uint8_t drop_file;
    int rows;
  } cases[] = {
      {"line", 30, "\x1b[1;1R\x1b[1;2R\x1b[24;80R", 23, 30},
      {"terminal", 0, "\x1b[1;1R\x1b[1;2R\x1b[24;80R", 23, 24},
      {"drop file", 0, "", 23, 23},
      {"nothing", 0, "", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RowsPort port;
    InstallPortForTest(&port);
    port.rows = c.line_rows;
    port.input = c.answer;
    caller.screen_length = c.drop_file;
    FindCallerCharset(CallerCharset::kFind);
    EXPECT_EQ(CallerScreenRows(), c.rows);
  }
  InstallPortForTest(&port_);
}

TEST_F(CallerTerminalTest, KeysTypedDuringTheProbeStayAndReportsNeverAreKeys) {
  port_.input = "a\x1b[5;10Rb\x1b[5;11R\x1b[7;7Rc";
  FindCallerCharset(CallerCharset::kFind);
  EXPECT_TRUE(CallerUsesUtf8());
  EXPECT_EQ(GetKey(), 'a');
  EXPECT_EQ(GetKey(), 'b');
  // A report that comes later (the answer to another question) is no key.
  EXPECT_EQ(GetKey(), 'c');
}

TEST_F(CallerTerminalTest, NoProbeWithoutAnsiOrWhenTheCommandLineSays) {
  struct Case {
    CallerCharset charset;
    int ansi;
    bool utf8;
  } cases[] = {
      {CallerCharset::kFind, 0, false},
      {CallerCharset::kUtf8, 1, true},
      {CallerCharset::kUtf8, 0, true},
      {CallerCharset::kCp437, 1, false},
  };
  for (const Case& c : cases) {
    InstallPortForTest(&port_);
    port_.output.clear();
    caller.ansi = static_cast<uint8_t>(c.ansi);
    FindCallerCharset(c.charset);
    EXPECT_EQ(CallerUsesUtf8(), c.utf8);
    EXPECT_EQ(Sent(), "");
  }
}

TEST_F(CallerTerminalTest, Utf8CallerGetsUnicodeAndTheSysopCp437) {
  FindCallerCharset(CallerCharset::kUtf8);
  // A block, a box corner, the news bracket, e acute; controls and colour
  // codes as they are.
  WritePiped("|12\xDB\xC9\xAE\x82\r\n\b\x07" "a");
  EXPECT_EQ(Sent(),
            "\x1b[1;31m\x1b[40m\xe2\x96\x88\xe2\x95\x94\xc2\xab\xc3\xa9\r\n\b\x07" "a");
  EXPECT_EQ(ConsoleRowText(1).substr(0, 4), "\xDB\xC9\xAE\x82");
  // UTF-8 keys become their CP437 byte; a character CP437 lacks is dropped.
  port_.input = "\xe2\x96\x91\xe2\x82\xac\xc3\xa9\r";
  EXPECT_EQ(LineInput(0, 10, std::string("\xB0\x82", 2), ""), "\xB0\x82");
}

TEST_F(CallerTerminalTest, CallersColoursGivenBackAtTheEnd) {
  WritePiped("|14bye");
  DoorShutdown();
  // Pastes are plain typing again for the BBS after the door.
  EXPECT_EQ(port_.output, "\x1b[1;33m\x1b[40m" "bye\x1b[?2004l\x1b[0m");
  // A caller without ANSI gets no codes, at the end either.
  InstallPortForTest(&port_);
  port_.output.clear();
  caller.ansi = 0;
  WritePiped("|14bye");
  DoorShutdown();
  EXPECT_EQ(port_.output, "bye");
}

}  // namespace
