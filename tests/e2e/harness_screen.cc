/*
 * Replays a terminal byte stream onto a grid of 25 rows by 80 columns, keeping a CP437 character
 * and a PC attribute byte per cell. Feed is a state machine: state 1 follows an ESC, state 2
 * collects the parameters of a control sequence, and otherwise bytes are text or control codes.
 * Control carries out a finished sequence, and Print stores a character with the current colours.
 * The state lives in members, so a sequence or UTF-8 character may be split between two Feed
 * calls. Cursor positions count from 1, the arrays from 0.
 */
#include "tests/e2e/harness_screen.h"

#include <algorithm>
#include <cstring>

#include "door/cp437.h"

namespace e2e {

namespace {
// ANSI colour order to the PC's (its own inverse).
constexpr int kPcColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// The numbers of "12;34" (a missing one is 0).
int Parameter(const std::string& sequence, size_t index) {
  // For "12;34" and index 1 the search stops at the semicolon, start becomes 3 and the result is
  // 34. A part that does not begin with a digit, such as "?25", gives 0.
  size_t start = 0;
  for (size_t i = 0; i < index; ++i) {
    start = sequence.find(';', start);
    if (start == std::string::npos) return 0;
    ++start;
  }
  int value = 0;
  for (size_t i = start; i < sequence.size() && sequence[i] >= '0' &&
                         sequence[i] <= '9';
       ++i) {
    value = value * 10 + (sequence[i] - '0');
  }
  return value;
}
// Bytes in the UTF-8 character a lead byte starts (1 for a stray byte).
size_t Utf8Length(char lead) {
  uint8_t c = static_cast<uint8_t>(lead);
  // C0h, C1h and bytes above F4h cannot start a valid UTF-8 character, so they count as stray, as
  // do continuation bytes.
  if (c >= 0xC2 && c <= 0xDF) return 2;
  if (c >= 0xE0 && c <= 0xEF) return 3;
  if (c >= 0xF0 && c <= 0xF4) return 4;
  return 1;
}
}  // namespace

PaintedScreen::PaintedScreen(bool utf8) : utf8_(utf8) {
  std::memset(chars_, ' ', sizeof chars_);
  std::memset(attrs_, 0x07, sizeof attrs_);
}

uint8_t PaintedScreen::CurrentAttribute() const {
  // Bold and the bright colours 90-97 share one intensity bit, so having both adds 8 once. After
  // "1;31;44", red 1 maps to 4 and gains 8, blue 4 maps to 1 in the high half, and the result is
  // 1Ch.
  int foreground = kPcColour[foreground_] + (bright_ || bold_ ? 8 : 0);
  return static_cast<uint8_t>(foreground | (kPcColour[background_] << 4) |
                              (blink_ ? 0x80 : 0));
}

void PaintedScreen::LineFeed() {
  if (row_ < 25) {
    ++row_;
    return;
  }
  // On the bottom row the cursor stays and the picture moves up. The new row takes the current
  // background; the mask 70h drops blink and foreground.
  std::memmove(chars_[0], chars_[1], sizeof chars_[0] * 24);
  std::memmove(attrs_[0], attrs_[1], sizeof attrs_[0] * 24);
  std::memset(chars_[24], ' ', 80);
  std::memset(attrs_[24], CurrentAttribute() & 0x70, 80);
}

void PaintedScreen::Print(uint8_t ch) {
  // A character in column 80 leaves the cursor there, and the wrap waits for the next one. So a
  // full row followed by CR LF moves down one row, not two, and filling the last cell of row 25
  // does not scroll.
  if (wrap_pending_) {
    wrap_pending_ = false;
    column_ = 1;
    LineFeed();
  }
  chars_[row_ - 1][column_ - 1] = ch;
  attrs_[row_ - 1][column_ - 1] = CurrentAttribute();
  if (column_ < 80) {
    ++column_;
  } else {
    wrap_pending_ = true;
  }
}

void PaintedScreen::SelectGraphics() {
  // An empty sequence still counts as one parameter with value 0, so a bare "m" resets the
  // colours.
  size_t count = std::count(sequence_.begin(), sequence_.end(), ';') + 1;
  for (size_t k = 0; k < count; ++k) {
    int v = Parameter(sequence_, k);
    if (v == 0) {
      foreground_ = 7, background_ = 0;
      bright_ = bold_ = blink_ = false;
    } else if (v == 1) {
      bold_ = true;
    } else if (v == 22) {
      // bright_ is left alone: it belongs to the colour chosen with 90-97, while bold_ lasts
      // across colour changes.
      bold_ = false;
    } else if (v == 5) {
      blink_ = true;
    } else if (v == 25) {
      blink_ = false;
    } else if (v >= 30 && v <= 37) {
      foreground_ = v - 30, bright_ = false;
    } else if (v >= 90 && v <= 97) {
      foreground_ = v - 90, bright_ = true;
    } else if (v == 39) {
      foreground_ = 7, bright_ = false;
    } else if (v >= 40 && v <= 47) {
      background_ = v - 40;
    } else if (v == 49) {
      background_ = 0;
    }
  }
}

void PaintedScreen::Control(char final_byte) {
  // A colour change keeps a waiting wrap; other sequences cancel it.
  wrap_pending_ = wrap_pending_ && final_byte == 'm';
  int first = Parameter(sequence_, 0);
  // A missing or zero count moves by one.
  int step = std::max(first, 1);
  switch (final_byte) {
    case 'H':
    case 'f':
      // Positions are clamped to the screen: no parameters means row 1, column 1, and "30;90"
      // lands on row 25, column 80.
      row_ = std::clamp(std::max(first, 1), 1, 25);
      column_ = std::clamp(std::max(Parameter(sequence_, 1), 1), 1, 80);
      break;
    case 'A': row_ = std::max(row_ - step, 1); break;
    case 'B': row_ = std::min(row_ + step, 25); break;
    case 'C': column_ = std::min(column_ + step, 80); break;
    case 'D': column_ = std::max(column_ - step, 1); break;
    case 'J':
      if (first == 2) {
        std::memset(chars_, ' ', sizeof chars_);
        std::memset(attrs_, CurrentAttribute() & 0x70, sizeof attrs_);
      }
      break;
    case 'K':
      for (int c = column_; c <= 80; ++c) {
        chars_[row_ - 1][c - 1] = ' ';
        attrs_[row_ - 1][c - 1] = CurrentAttribute() & 0x70;
      }
      break;
    case 'm': SelectGraphics(); break;
    default: break;  // "?25h" and the like change nothing on the cells
  }
}

void PaintedScreen::Feed(std::string_view bytes) {
  for (char byte : bytes) {
    uint8_t c = static_cast<uint8_t>(byte);
    if (state_ == 1) {
      state_ = c == '[' ? 2 : 0;
      sequence_.clear();
      continue;
    }
    if (state_ == 2) {
      // Digits, semicolons and "?" lie below 40h, so they are collected until a final byte from
      // 40h to 7Eh ends the sequence.
      if (c >= 0x40 && c <= 0x7E) {
        state_ = 0;
        Control(static_cast<char>(c));
      } else {
        sequence_.push_back(static_cast<char>(c));
      }
      continue;
    }
    if (!utf8_pending_.empty()) {
      if ((c & 0xC0) == 0x80) {
        utf8_pending_.push_back(static_cast<char>(c));
        if (utf8_pending_.size() < Utf8Length(utf8_pending_[0])) continue;
        size_t length = 0;
        char32_t cp = DecodeUtf8(utf8_pending_, 0, length);
        // A character without a CP437 glyph still takes one cell, as "?", so the columns after it
        // stay aligned.
        int glyph = cp == 0xFFFD ? -1 : UnicodeToCp437(cp);
        Print(static_cast<uint8_t>(glyph < 0 ? '?' : glyph));
        utf8_pending_.clear();
        continue;
      }
      Print('?');  // a cut-off character; the byte itself is read below
      utf8_pending_.clear();
    }
    switch (c) {
      case 0x1B: state_ = 1; break;
      case 0x07: ++bells_; break;
      case 0x08:
        wrap_pending_ = false;
        if (column_ > 1) --column_;
        break;
      case 0x0D: wrap_pending_ = false; column_ = 1; break;
      case 0x0A: wrap_pending_ = false; LineFeed(); break;
      default:
        if (c >= 0x80 && utf8_) {
          if (Utf8Length(static_cast<char>(c)) > 1) {
            utf8_pending_.push_back(static_cast<char>(c));
          } else {
            Print('?');
          }
        } else if (c >= 0x20) {
          // Without UTF-8, bytes from 80h up are stored unchanged as CP437. Control codes not
          // handled above are ignored.
          Print(c);
        }
        break;
    }
  }
}

std::string PaintedScreen::Row(int row) const {
  // A row outside 1-25 gives an empty string, not 80 blanks.
  if (row < 1 || row > 25) return {};
  return std::string(reinterpret_cast<const char*>(chars_[row - 1]), 80);
}

uint8_t PaintedScreen::Attribute(int column, int row) const {
  if (column < 1 || column > 80 || row < 1 || row > 25) return 0;
  return attrs_[row - 1][column - 1];
}

}  // namespace e2e
