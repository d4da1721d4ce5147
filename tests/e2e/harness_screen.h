// The sysop's screen as a terminal would show it: decodes the painter's
// output (cursor moves, colours, UTF-8 glyphs) back into 80 x 25 cells of
// CP437 character and PC attribute, so tests of a local game can read what
// the sysop sees.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace e2e {

class PaintedScreen {
 public:
  // utf8: the painter ran in a UTF-8 locale (glyphs as UTF-8), else raw
  // CP437 bytes.
  explicit PaintedScreen(bool utf8 = true);
  // Bytes as written to the terminal; sequences may be split across feeds.
  void Feed(std::string_view bytes);
  std::string Row(int row) const;  // 1-25: 80 CP437 bytes
  uint8_t Attribute(int column, int row) const;  // 1-based
  int CursorColumn() const { return column_; }
  int CursorRow() const { return row_; }
  int Bells() const { return bells_; }

 private:
  void Print(uint8_t ch);
  void LineFeed();
  void Control(char final_byte);
  void SelectGraphics();
  uint8_t CurrentAttribute() const;

  bool utf8_;
  uint8_t chars_[25][80];
  uint8_t attrs_[25][80];
  int column_ = 1;
  int row_ = 1;
  bool wrap_pending_ = false;
  int foreground_ = 7;  // 0-7, brightened by bright_ or bold_
  bool bright_ = false;
  bool bold_ = false;
  int background_ = 0;
  bool blink_ = false;
  int bells_ = 0;
  int state_ = 0;  // 0 text, 1 after ESC, 2 inside ESC "["
  std::string sequence_;
  std::string utf8_pending_;
};

}  // namespace e2e
