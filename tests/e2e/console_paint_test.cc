// The sysop's screen of a local game, read back from the pseudo-terminal
// the door paints on: the painted cells must be what the door drew, in a
// UTF-8 locale (glyphs as UTF-8) and in a single-byte one (ASCII stand-ins).
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>

#include "tests/e2e/harness.h"
#include "tests/e2e/harness_screen.h"

namespace e2e {
namespace {

// Pumps the door's output into the painted screen until the row holds the
// text (or the time is up).
bool WaitForRow(Door& door, PaintedScreen& painted, size_t& fed, int row,
                const std::string& text, int timeout_ms = 5000) {
  for (int waited = 0; waited <= ScaledMs(timeout_ms); waited += 50) {
    std::string output = door.Output();
    painted.Feed(std::string_view(output).substr(fed));
    fed = output.size();
    if (painted.Row(row).find(text) != std::string::npos) return true;
    door.Collect(50);
  }
  return false;
}

struct LocaleCase {
  const char* locale;
  bool utf8;
};

// Test names and failures show the case by name, not as raw bytes.
void PrintTo(const LocaleCase& c, std::ostream* os) { *os << c.locale; }


class ConsolePaint : public ::testing::TestWithParam<LocaleCase> {};

TEST_P(ConsolePaint, LocalGameShowsPromptAndStatusLine) {
  GameDir dir;
  dir.InstallShippedData();
  DoorOptions options;
  options.line = Line::kLocal;
  options.env = {std::string("LC_ALL=") + GetParam().locale};
  Door door(dir, options);
  PaintedScreen painted(GetParam().utf8);
  size_t fed = 0;

  ASSERT_TRUE(WaitForRow(door, painted, fed, 3, "Enter your name: "))
      << painted.Row(1) << "\n" << painted.Row(3);
  EXPECT_EQ(painted.Row(1).substr(0, 10), "LOCAL MODE");
  EXPECT_EQ(painted.CursorColumn(), 18);
  EXPECT_EQ(painted.CursorRow(), 3);

  door.Send("Sysop\r");
  ASSERT_TRUE(WaitForRow(door, painted, fed, 25, "LOCAL"));
  std::string status = painted.Row(25);
  EXPECT_EQ(status.substr(0, 5), " User");
  EXPECT_EQ(status.substr(43, 5), "LOCAL");
  EXPECT_EQ(painted.Attribute(1, 25), 0x70);
  EXPECT_EQ(painted.Attribute(7, 25), 0x71);
  EXPECT_EQ(painted.Attribute(44, 25), 0x78);

  // The title's art: the PC's glyphs in a UTF-8 locale, ASCII stand-ins in
  // any other, where each byte is one column whatever the terminal does.
  ASSERT_TRUE(WaitForRow(door, painted, fed, 17, "Press Any Key"));
  bool high = false;
  for (int row = 1; row <= 24; ++row) {
    for (char c : painted.Row(row)) high = high || static_cast<unsigned char>(c) >= 0x80;
  }
  EXPECT_EQ(high, GetParam().utf8);
  if (!GetParam().utf8) {
    std::string output = door.Output();
    EXPECT_TRUE(std::none_of(output.begin(), output.end(),
                             [](char c) { return static_cast<unsigned char>(c) >= 0x80; }));
  }

  door.Send("\x1bz");  // Alt-Z: the key help
  ASSERT_TRUE(WaitForRow(door, painted, fed, 25, "Alt-C  Chat"));

  door.Send("\x1bk");  // Alt-K: the sysop throws the caller out
  EXPECT_EQ(door.WaitExit(), 0);
}

INSTANTIATE_TEST_SUITE_P(Locales, ConsolePaint,
                         ::testing::Values(LocaleCase{"C.UTF-8", true},
                                           LocaleCase{"C", false}),
                         [](const ::testing::TestParamInfo<LocaleCase>& info) {
                           return std::string(info.param.utf8 ? "Utf8" : "SingleByte");
                         });

}  // namespace
}  // namespace e2e
