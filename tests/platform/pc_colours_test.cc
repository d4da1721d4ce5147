/*
 * Checks the conversions from PC text colours to ANSI numbers and escape sequences against fixed
 * tables. One table of the eight base colours drives the number mapping in both directions. The
 * others spell out whole sequences, built from separate colour values, from a packed attribute
 * byte or for a background alone.
 */
#include "platform/pc_colours.h"

#include <string>

#include <gtest/gtest.h>

namespace {

struct ColourPair {
  const char* name;
  int pc;
  int ansi;
};

// Each colour by name, as the PC and an ANSI terminal number it.
constexpr ColourPair kColours[] = {
    {"black", 0, 0}, {"blue", 1, 4},    {"green", 2, 2}, {"cyan", 3, 6},
    {"red", 4, 1},   {"magenta", 5, 5}, {"brown", 6, 3}, {"light grey", 7, 7},
};

// The two numberings swap the red and blue bits: PC 1 (blue) is ANSI 4, PC 4 (red) is ANSI 1, and
// green stays 2.
TEST(PcColours, EachColourHasItsAnsiNumberBothWays) {
  for (const ColourPair& c : kColours) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(AnsiColour(c.pc), c.ansi);
    EXPECT_EQ(AnsiColour(c.pc + 8), c.ansi) << "bright form";
    EXPECT_EQ(PcColour(c.ansi), c.pc);
  }
}

TEST(PcColours, ColourSgrSetsBoldBlinkForegroundAndBackground) {
  struct Case {
    int foreground, background;
    bool blink;
    const char* expected;
  };
  const Case cases[] = {
      {7, 0, false, "\x1b[0;37;40m"},
      {0, 7, false, "\x1b[0;30;47m"},
      {1, 4, false, "\x1b[0;34;41m"},
      {8, 0, false, "\x1b[0;1;30;40m"},   // dark grey is bright black
      {14, 1, false, "\x1b[0;1;33;44m"},  // yellow is bright brown
      {6, 3, true, "\x1b[0;5;33;46m"},
      {12, 5, true, "\x1b[0;1;5;31;45m"},
      {15, 6, false, "\x1b[0;1;37;43m"},
  };
  for (const Case& c : cases) {
    // Skips the escape byte, so a failure prints the rest as plain text.
    SCOPED_TRACE(c.expected + 1);
    EXPECT_EQ(ColourSgr(c.foreground, c.background, c.blink), c.expected);
  }
}

TEST(PcColours, AttributeSgrReadsTheAttributeBits) {
  struct Case {
    uint8_t attribute;
    const char* expected;
  };
  // 0xCF splits into blink (bit 7), background 4 (bits 4 to 6, giving 41) and foreground 15 (bold
  // and 37).
  const Case cases[] = {
      {0x07, "\x1b[0;37;40m"},
      {0x1E, "\x1b[0;1;33;44m"},
      {0x70, "\x1b[0;30;47m"},
      {0x4A, "\x1b[0;1;32;41m"},
      {0x83, "\x1b[0;5;36;40m"},
      {0xCF, "\x1b[0;1;5;37;41m"},
      {0xF9, "\x1b[0;1;5;34;47m"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.attribute));
    EXPECT_EQ(AttributeSgr(c.attribute), c.expected);
  }
}

// Without the leading 0 of the full sequences, the foreground, bold and blink already set stay in
// force.
TEST(PcColours, BackgroundSgrSetsTheBackgroundAlone) {
  const char* const expected[8] = {
      "\x1b[40m", "\x1b[44m", "\x1b[42m", "\x1b[46m",
      "\x1b[41m", "\x1b[45m", "\x1b[43m", "\x1b[47m",
  };
  for (int colour = 0; colour < 8; ++colour) {
    SCOPED_TRACE(colour);
    EXPECT_EQ(BackgroundSgr(colour), expected[colour]);
  }
}

}  // namespace
