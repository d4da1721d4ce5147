// The caller's terminal as xterm.js: a headless xterm.js under Node
// (tests/e2e/xterm/host.js, @xterm/headless installed into the build
// directory) fed the door's output. It answers the door's questions as
// xterm.js does, tells the bytes it sends for a key or a paste in its
// present modes, and gives back every cell with its colours as the
// terminal holds them (default, palette or RGB), so a test can read them
// against a light or a dark background.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace e2e {

// A colour as the terminal holds it.
struct TermColour {
  enum Kind { kDefault, kPalette, kRgb } kind = kDefault;
  uint32_t value = 0;  // palette index or 0xRRGGBB
  bool operator==(const TermColour&) const = default;
};

struct TermCell {
  char32_t code = 0;  // 0: nothing written there
  TermColour fg, bg;
  bool bold = false, dim = false, italic = false, underline = false, blink = false,
       inverse = false, invisible = false;
  bool operator==(const TermCell&) const = default;
  // Something the eye sees: a character other than a space, not hidden.
  bool Visible() const { return code != 0 && code != U' ' && code != 0xA0 && !invisible; }
};

struct TermScreen {
  int columns = 0, rows = 0;
  int cursor_column = 1, cursor_row = 1;  // 1-based
  bool application_cursor = false;        // DECCKM: cursor keys as ESC O x
  bool bracketed_paste = false;
  int wrapped_backspaces = 0;  // PuTTY mode: Backspaces that went up a line
  int scrolled_since_clear = 0;  // lines gone off the top since ESC [ 2 J
  std::vector<TermCell> cells;  // row by row
  const TermCell& At(int column, int row) const {
    return cells[static_cast<size_t>((row - 1) * columns + column - 1)];
  }
  // One row's characters, UTF-8, trailing blanks kept.
  std::string Row(int row) const;
  // The first cells that look different from other's, described (empty:
  // the same and the cursor in the same place). A blank is a blank whatever
  // its text colour, whether written as a space or erased.
  std::string Differences(const TermScreen& other, int at_most = 8) const;
};

struct XtermOptions {
  int columns = 80;
  int rows = 25;
  // PuTTY's Backspace: at column 1 it moves to the last column of the line
  // above (xterm.js stays).
  bool putty_backspace = false;
  // A UTF-8 terminal; otherwise CP437 (bytes 80h-FFh are the PC's glyphs, as
  // a BBS client shows them).
  bool utf8 = true;
};

class XtermTerminal {
 public:
  explicit XtermTerminal(XtermOptions options = {});
  ~XtermTerminal();
  XtermTerminal(const XtermTerminal&) = delete;
  XtermTerminal& operator=(const XtermTerminal&) = delete;

  // The door's bytes as the terminal receives them; returns when they are
  // drawn.
  void Feed(std::string_view bytes);
  // What the terminal answered since the last call.
  std::string TakeAnswers();
  TermScreen Screen();
  // The bytes xterm.js sends for a key: "up", "home", "pgdn", "delete",
  // "ctrl-right", ... (see host.js).
  std::string Key(std::string_view name);
  // The bytes xterm.js sends when text is pasted.
  std::string Paste(std::string_view text);
  const XtermOptions& options() const { return options_; }

 private:
  std::string Request(std::string_view verb, std::string_view payload, bool with_payload);
  XtermOptions options_;
  int pid_ = -1;
  int to_host_ = -1;
  int from_host_ = -1;
  std::string answers_;
};

// A light-background emulator's reading of a cell, as stock xterm shows it
// black on white: its 16 colours (black
// 000000 and bright white FFFFFF the same as the default text and
// background) and the 256-colour cube and greys. Bold brightens the first
// eight (xterm.js's default) and inverse swaps the two.
uint32_t LightThemeRgb(int index);
struct SeenColours {
  uint32_t fg, bg;
  // The background is the terminal's own: its default background, or its
  // default text colour in inverse.
  bool terminal_background;
};
SeenColours SeenOnLightTheme(const TermCell& cell);
inline constexpr uint32_t kLightThemeText = 0x000000;
inline constexpr uint32_t kLightThemeBackground = 0xFFFFFF;

// What a light-background terminal shows wrongly on a screen of the game
// (whose screens are all on its own black): visible text in its
// background's colour, and text or blank cells left on the terminal's own
// background. Empty when there is none; else the first few, with their
// rows.
std::string LightBackgroundFaults(const TermScreen& screen);

}  // namespace e2e
