// The caller's terminal in an end-to-end test: Debian's libvterm, a real
// terminal emulator (form feed is a line feed there, as in xterm), fed the
// door's output, answering its cursor position questions, read back cell
// by cell as CP437 characters and PC attributes, to set beside the door's
// own screen model of the same moment.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace e2e {

class CallerTerminal {
 public:
  // utf8: a UTF-8 terminal; otherwise a CP437 terminal (bytes 80h-FFh are
  // the PC's glyphs, as a BBS client or a CP437 translator shows them).
  // rows: the screen's height (80 columns always).
  explicit CallerTerminal(bool utf8, int rows = 25);
  ~CallerTerminal();
  CallerTerminal(const CallerTerminal&) = delete;
  CallerTerminal& operator=(const CallerTerminal&) = delete;

  // The door's bytes as the terminal receives them.
  void Feed(std::string_view bytes);
  // What the terminal sent back since the last call (its answers).
  std::string TakeAnswers();

  // One cell (1-based): its character in CP437 (-1 when CP437 has none),
  // its code point, and its colours as a PC attribute.
  int Cp437At(int column, int row) const;
  char32_t CodePointAt(int column, int row) const;
  uint8_t AttributeAt(int column, int row) const;
  int CursorColumn() const;
  int CursorRow() const;
  // The pen is the terminal's default colours, no bold, no blink.
  bool PenIsDefault() const;
  // Backspaces received with the cursor at column 1. libvterm stays there,
  // as xterm does; PuTTY and GNU screen move to column 80 of the line
  // above, where the text that follows then lands.
  int BackspacesAtColumnOne() const { return backspaces_at_column_one_; }
  // Rows scrolled off the top since the last screen clear ("ESC [ 2 J").
  int ScrolledOffSinceClear() const { return scrolled_off_; }

 private:
  void WritePiece(std::string_view input);
  struct Private;
  Private* p_;
  bool utf8_;
  int backspaces_at_column_one_ = 0;
  int scrolled_off_ = 0;
};

}  // namespace e2e
