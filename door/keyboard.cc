// The sysop's keyboard: raw bytes from the terminal decoded into the PC
// keyboard's codes. Terminals send the cursor and editing keys as escape
// sequences and Alt with a key as ESC and the key; a sequence may arrive
// split across reads, so the decoder is a small state machine fed byte by
// byte. Unknown sequences are swallowed whole.
#include <cstddef>

#include "door/cp437.h"
#include "door/local_console.h"

namespace {

enum class State { kGround, kEscape, kCsi, kCsiBracket, kSs3, kUtf8 };

constexpr int kQueueSize = 256;      // keys beyond this are dropped
constexpr int kMaxParameters = 16;   // CSI parameter bytes kept

constexpr int kScanHome = 0x47, kScanUp = 0x48, kScanPgUp = 0x49,
              kScanLeft = 0x4B, kScanRight = 0x4D, kScanEnd = 0x4F,
              kScanDown = 0x50, kScanPgDn = 0x51, kScanInsert = 0x52,
              kScanDel = 0x53, kScanAltMinus = 0x82, kScanAltEquals = 0x83;

// The PC scan codes of the letters A-Z, for the Alt keys.
constexpr int kLetterScan[26] = {
    0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
    0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C,
};

struct Keyboard {
  int fd = -1;
  bool utf8 = true;
  State state = State::kGround;
  char parameters[kMaxParameters] = {};
  int parameter_count = 0;
  bool odd = false;          // the CSI held bytes no key sequence has
  char32_t code_point = 0;   // UTF-8 character being collected
  int utf8_left = 0;
  char32_t utf8_minimum = 0;
  bool after_cr = false;     // an LF right after CR is the same Enter
  int queue[kQueueSize] = {};
  int head = 0;
  int size = 0;
};

Keyboard keyboard;

void Deliver(int key) {
  if (keyboard.size == kQueueSize) return;
  keyboard.queue[(keyboard.head + keyboard.size) % kQueueSize] = key;
  ++keyboard.size;
}

void DeliverScan(int scan) { Deliver(kConsoleExtendedKey + scan); }

// The cursor keys shared by CSI and SS3 forms; false when not one of them.
bool DeliverCursorKey(char final_byte) {
  switch (final_byte) {
    case 'A': DeliverScan(kScanUp); return true;
    case 'B': DeliverScan(kScanDown); return true;
    case 'C': DeliverScan(kScanRight); return true;
    case 'D': DeliverScan(kScanLeft); return true;
    case 'H': DeliverScan(kScanHome); return true;
    case 'F': DeliverScan(kScanEnd); return true;
    default: return false;
  }
}

// The first number of the parameters ("5" of "5;3"), -1 when none.
int FirstParameter() {
  int value = -1;
  for (int i = 0; i < keyboard.parameter_count; ++i) {
    char c = keyboard.parameters[i];
    if (c < '0' || c > '9') break;
    value = (value < 0 ? 0 : value * 10) + (c - '0');
    if (value > 999) return -1;
  }
  return value;
}

// A finished CSI sequence. Modifiers (Shift, Ctrl: "1;5A") are ignored, so
// Ctrl-Up is still Up.
void FinishCsi(char final_byte) {
  if (keyboard.odd) return;
  if (final_byte == '~') {
    switch (FirstParameter()) {
      case 1: case 7: DeliverScan(kScanHome); break;
      case 2: DeliverScan(kScanInsert); break;
      case 3: DeliverScan(kScanDel); break;
      case 4: case 8: DeliverScan(kScanEnd); break;
      case 5: DeliverScan(kScanPgUp); break;
      case 6: DeliverScan(kScanPgDn); break;
      default: break;  // function keys and the like: swallowed
    }
    return;
  }
  DeliverCursorKey(final_byte);
}

void AltKey(uint8_t c) {
  if (c >= 'a' && c <= 'z') {
    DeliverScan(kLetterScan[c - 'a']);
  } else if (c >= 'A' && c <= 'Z') {
    DeliverScan(kLetterScan[c - 'A']);
  } else if (c == '-') {
    DeliverScan(kScanAltMinus);
  } else if (c == '=' || c == '+') {  // plus: the shifted equals key
    DeliverScan(kScanAltEquals);
  }
  // Alt with anything else has no PC code here: swallowed.
}

void StartUtf8(uint8_t c) {
  if (c >= 0xC2 && c <= 0xDF) {
    keyboard.utf8_left = 1, keyboard.code_point = c & 0x1F, keyboard.utf8_minimum = 0x80;
  } else if (c >= 0xE0 && c <= 0xEF) {
    keyboard.utf8_left = 2, keyboard.code_point = c & 0x0F, keyboard.utf8_minimum = 0x800;
  } else if (c >= 0xF0 && c <= 0xF4) {
    keyboard.utf8_left = 3, keyboard.code_point = c & 0x07, keyboard.utf8_minimum = 0x10000;
  } else {
    return;  // not a lead byte: dropped
  }
  keyboard.state = State::kUtf8;
}

// A character typed on a UTF-8 terminal: its CP437 byte if it has one and
// it is not a control code in disguise (the glyphs of 01h-1Fh).
void FinishUtf8() {
  char32_t cp = keyboard.code_point;
  if (cp < keyboard.utf8_minimum || (cp >= 0xD800 && cp <= 0xDFFF)) return;
  int byte = UnicodeToCp437(cp);
  if (byte >= 0x20 && byte != 0x7F) Deliver(byte);
}

void Ground(uint8_t c) {
  bool was_after_cr = keyboard.after_cr;
  keyboard.after_cr = false;
  if (c == 0x1B) {
    keyboard.state = State::kEscape;
  } else if (c == 0x7F || c == 0x08) {
    Deliver(0x08);
  } else if (c == 0x0D) {
    Deliver(0x0D);
    keyboard.after_cr = true;
  } else if (c == 0x0A) {
    if (!was_after_cr) Deliver(0x0D);
  } else if (c < 0x80 || !keyboard.utf8) {
    Deliver(c);
  } else {
    StartUtf8(c);
  }
}

void Feed(uint8_t c) {
  switch (keyboard.state) {
    case State::kGround:
      Ground(c);
      return;
    case State::kEscape:
      keyboard.state = State::kGround;
      if (c == '[') {
        keyboard.state = State::kCsi;
        keyboard.parameter_count = 0;
        keyboard.odd = false;
      } else if (c == 'O') {
        keyboard.state = State::kSs3;
      } else if (c == 0x1B) {
        Deliver(0x1B);  // the first ESC stood alone
        keyboard.state = State::kEscape;
      } else {
        AltKey(c);
      }
      return;
    case State::kCsi:
      if (c == '[' && keyboard.parameter_count == 0 && !keyboard.odd) {
        keyboard.state = State::kCsiBracket;  // Linux console F1-F5
      } else if (c >= 0x30 && c <= 0x3F) {
        if (keyboard.parameter_count < kMaxParameters) {
          keyboard.parameters[keyboard.parameter_count++] = static_cast<char>(c);
        } else {
          keyboard.odd = true;
        }
        if (c < '0' || c > ';') keyboard.odd = true;  // private markers
      } else if (c >= 0x20 && c <= 0x2F) {
        keyboard.odd = true;
      } else if (c >= 0x40 && c <= 0x7E) {
        keyboard.state = State::kGround;
        FinishCsi(static_cast<char>(c));
      } else {
        // Not part of any sequence: drop what came before, keep the byte.
        keyboard.state = State::kGround;
        Ground(c);
      }
      return;
    case State::kCsiBracket:
      keyboard.state = State::kGround;
      if (c < 0x20 || c >= 0x7F) Ground(c);
      return;
    case State::kSs3:
      keyboard.state = State::kGround;
      if (DeliverCursorKey(static_cast<char>(c))) return;
      if (c == 'M') {
        Deliver(0x0D);  // keypad Enter
      } else if (c < 0x20 || c >= 0x7F) {
        Ground(c);
      }
      return;
    case State::kUtf8:
      if ((c & 0xC0) != 0x80) {
        keyboard.state = State::kGround;
        Ground(c);
        return;
      }
      keyboard.code_point = (keyboard.code_point << 6) | (c & 0x3F);
      if (--keyboard.utf8_left == 0) {
        keyboard.state = State::kGround;
        FinishUtf8();
      }
      return;
  }
}

}  // namespace

void ConsoleKeyboardReset(bool utf8) {
  int fd = keyboard.fd;
  keyboard = Keyboard();
  keyboard.fd = fd;
  keyboard.utf8 = utf8;
}

void ConsoleAttachKeyboard(int in_fd) {
  ConsoleKeyboardReset(in_fd >= 0 ? LocaleIsUtf8() : true);
  keyboard.fd = in_fd;
}

int ConsoleKeyboardFd() { return keyboard.fd; }

void ConsoleKeyboardFeed(std::string_view bytes) {
  for (char c : bytes) Feed(static_cast<uint8_t>(c));
}

bool ConsoleKeyboardPending() { return keyboard.state != State::kGround; }

void ConsoleKeyboardTimeout() {
  if (keyboard.state == State::kEscape) {
    Deliver(0x1B);
  } else if (keyboard.state == State::kSs3) {
    AltKey('O');  // ESC O with nothing after it is Alt-O
  }
  keyboard.state = State::kGround;
}

bool ConsoleKeyWaiting() { return keyboard.size > 0; }

int ConsoleReadKey() {
  if (keyboard.size == 0) return -1;
  int key = keyboard.queue[keyboard.head];
  keyboard.head = (keyboard.head + 1) % kQueueSize;
  --keyboard.size;
  return key;
}
