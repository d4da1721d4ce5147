#include "platform/pc_colours.h"

namespace {

// Indexed by either colour's low three bits: swapping bits 0 and 2 turns
// one order into the other, both ways.
constexpr int kSwapped[8] = {0, 4, 2, 6, 1, 5, 3, 7};

char Digit(int n) { return static_cast<char>('0' + n); }

}  // namespace

int AnsiColour(int pc_colour) { return kSwapped[pc_colour & 7]; }

int PcColour(int ansi_colour) { return kSwapped[ansi_colour & 7]; }

std::string ColourSgr(int foreground, int background, bool blink) {
  std::string out = "\x1b[0;";
  if (foreground >= 8) out += "1;";
  if (blink) out += "5;";
  out += '3';
  out += Digit(AnsiColour(foreground));
  out += ";4";
  out += Digit(AnsiColour(background));
  out += 'm';
  return out;
}

std::string AttributeSgr(uint8_t attribute) {
  return ColourSgr(attribute & 0x0F, (attribute >> 4) & 0x07, (attribute & 0x80) != 0);
}

std::string BackgroundSgr(int background) {
  return std::string("\x1b[4") + Digit(AnsiColour(background)) + 'm';
}
