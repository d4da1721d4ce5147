// Code page 437 text to and from the UTF-8 of the data sources, on top of
// the door layer's character table. The sources hold the same characters
// as Unicode, so box drawing and the news brackets can be typed as they look.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// UTF-8 text to code page 437 bytes. False when the text is not valid
// UTF-8 or holds a character code page 437 lacks; bad_column is then the
// 1-based character position of the first such character.
bool SourceToCp437(std::string_view utf8, std::string& out, int64_t& bad_column);

// Code page 437 bytes to UTF-8. Tab, LF and CR stay themselves; the other
// control bytes become the glyphs the PC shows for them (ESC is U+2190), so
// that converting back gives the same bytes.
std::string Cp437ToSource(std::string_view cp437);
