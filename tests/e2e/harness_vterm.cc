#include "tests/e2e/harness_vterm.h"

#include <vterm.h>

#include "door/cp437.h"
#include "tests/e2e/harness.h"

namespace e2e {

namespace {
// ANSI colour order to the PC's (its own inverse).
constexpr int kPcColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// A PC colour (0-15) from a libvterm colour; the default is `fallback`.
int PcColour(const VTermColor& colour, bool bold, int fallback) {
  // Colours given as RGB rather than by index also read as the fallback.
  if (VTERM_COLOR_IS_DEFAULT_FG(&colour) || VTERM_COLOR_IS_DEFAULT_BG(&colour) ||
      !VTERM_COLOR_IS_INDEXED(&colour)) {
    return fallback + (bold && fallback < 8 ? 8 : 0);
  }
  int index = colour.indexed.idx;
  // ANSI red, 1, becomes PC 4; bright red, 9, becomes 12. Bold red is 12 too, and bold adds
  // nothing to a colour already bright.
  int pc = kPcColour[index & 7] + (index >= 8 ? 8 : 0);
  return bold && pc < 8 ? pc + 8 : pc;
}
}  // namespace

// Keeps libvterm's types out of the header. screen and state belong to vt and go with it, so the
// destructor frees vt alone.
struct CallerTerminal::Private {
  VTerm* vt = nullptr;
  VTermScreen* screen = nullptr;
  VTermState* state = nullptr;

  VTermScreenCell Cell(int column, int row) const {
    VTermScreenCell cell = {};
    // VTermPos takes the row first: column 5, row 2 is {1, 4}.
    vterm_screen_get_cell(screen, VTermPos{row - 1, column - 1}, &cell);
    return cell;
  }
};

CallerTerminal::CallerTerminal(bool utf8, int rows) : p_(new Private), utf8_(utf8) {
  p_->vt = vterm_new(rows, 80);
  // Always UTF-8 inside: a CP437 terminal's bytes are turned into their
  // glyphs in Feed, as a BBS client draws them.
  vterm_set_utf8(p_->vt, 1);
  p_->screen = vterm_obtain_screen(p_->vt);
  // A row pushed into the scrollback is a row scrolled off the top.
  static const VTermScreenCallbacks kCallbacks = [] {
    VTermScreenCallbacks callbacks = {};
    callbacks.sb_pushline = [](int, const VTermScreenCell*, void* user) {
      ++*static_cast<int*>(user);
      return 1;
    };
    return callbacks;
  }();
  vterm_screen_set_callbacks(p_->screen, &kCallbacks, &scrolled_off_);
  p_->state = vterm_obtain_state(p_->vt);
  vterm_screen_reset(p_->screen, 1);
}

CallerTerminal::~CallerTerminal() {
  vterm_free(p_->vt);
  delete p_;
}

void CallerTerminal::Feed(std::string_view bytes) {
  std::string input = utf8_ ? std::string(bytes) : Cp437TerminalText(bytes);
  // Fed up to each screen clear, after which the count of rows scrolled
  // off starts again.
  constexpr std::string_view kClear = "\x1b[2J";
  size_t start = 0;
  for (size_t at = input.find(kClear); at != std::string::npos; at = input.find(kClear, start)) {
    WritePiece(std::string_view(input).substr(start, at + kClear.size() - start));
    scrolled_off_ = 0;
    start = at + kClear.size();
  }
  WritePiece(std::string_view(input).substr(start));
}

void CallerTerminal::WritePiece(std::string_view input) {
  // Fed up to each Backspace, so one that comes at column 1 is counted: on
  // PuTTY and GNU screen it moves to the end of the line above.
  size_t start = 0;
  for (size_t at = input.find('\b'); at != std::string_view::npos; at = input.find('\b', at + 1)) {
    vterm_input_write(p_->vt, input.data() + start, at - start);
    if (CursorColumn() == 1) ++backspaces_at_column_one_;
    start = at;
  }
  vterm_input_write(p_->vt, input.data() + start, input.size() - start);
}

std::string CallerTerminal::TakeAnswers() {
  std::string out;
  char buffer[256];
  size_t n;
  // Reads until nothing is left, joining answers longer than the buffer.
  while ((n = vterm_output_read(p_->vt, buffer, sizeof buffer)) > 0) {
    out.append(buffer, n);
  }
  return out;
}

char32_t CallerTerminal::CodePointAt(int column, int row) const {
  VTermScreenCell cell = p_->Cell(column, row);
  // A cell nothing was written to holds 0 and reads as a space.
  return cell.chars[0] == 0 ? U' ' : cell.chars[0];
}

int CallerTerminal::Cp437At(int column, int row) const {
  return UnicodeToCp437(CodePointAt(column, row));
}

uint8_t CallerTerminal::AttributeAt(int column, int row) const {
  VTermScreenCell cell = p_->Cell(column, row);
  int foreground = PcColour(cell.fg, cell.attrs.bold, 7);
  // Only three bits hold the background, as bit 7 is blink. Blinking bold yellow on blue gives 14
  // | 1 << 4 | 80h = 9Eh.
  int background = PcColour(cell.bg, false, 0) & 7;
  return static_cast<uint8_t>(foreground | (background << 4) |
                              (cell.attrs.blink ? 0x80 : 0));
}

int CallerTerminal::CursorColumn() const {
  VTermPos pos;
  vterm_state_get_cursorpos(p_->state, &pos);
  return pos.col + 1;
}

int CallerTerminal::CursorRow() const {
  VTermPos pos;
  vterm_state_get_cursorpos(p_->state, &pos);
  return pos.row + 1;
}

bool CallerTerminal::PenIsDefault() const {
  VTermValue bold, blink, fg, bg;
  vterm_state_get_penattr(p_->state, VTERM_ATTR_BOLD, &bold);
  vterm_state_get_penattr(p_->state, VTERM_ATTR_BLINK, &blink);
  vterm_state_get_penattr(p_->state, VTERM_ATTR_FOREGROUND, &fg);
  vterm_state_get_penattr(p_->state, VTERM_ATTR_BACKGROUND, &bg);
  // Grey on black chosen by index is not the default pen, though AttributeAt reads 07h for both.
  return !bold.boolean && !blink.boolean && VTERM_COLOR_IS_DEFAULT_FG(&fg.color) &&
         VTERM_COLOR_IS_DEFAULT_BG(&bg.color);
}

}  // namespace e2e
