// The PC's text colours in ANSI terms. The PC numbers its eight colours
// blue-green-red (1 blue, 2 green, 4 red) and ANSI's SGR colours run
// red-green-blue (1 red, 2 green, 4 blue); a PC foreground of 8-15 is the
// bright form of colour - 8, and bit 7 of an attribute byte is blink. Every
// place that turns one into the other goes through here.
#pragma once

#include <cstdint>
#include <string>

// The ANSI colour (0-7, as in SGR 30-37 and 40-47) of a PC colour. Only its
// low three bits count: a bright colour gives the colour it brightens.
int AnsiColour(int pc_colour);
// The PC colour (0-7) of an ANSI colour 0-7 (low three bits again). The
// swap of red and blue is its own inverse.
int PcColour(int ansi_colour);

// The sequence a caller's terminal is sent to set both colours from
// scratch: a reset, bold for a bright foreground (8-15), blink when asked,
// then foreground and background, as "\x1b[0;1;5;33;44m".
std::string ColourSgr(int foreground, int background, bool blink = false);
// The same for a PC attribute byte: foreground in bits 0-3, background in
// bits 4-6, blink in bit 7.
std::string AttributeSgr(uint8_t attribute);
// The sequence that sets the background alone: "\x1b[44m" for PC colour 1.
std::string BackgroundSgr(int background);
