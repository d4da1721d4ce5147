#include "door/key_decoder.h"

#include "door/cp437.h"

namespace {

using State = KeyDecoder::State;

constexpr int kScanHome = 0x47, kScanUp = 0x48, kScanPgUp = 0x49,
              kScanLeft = 0x4B, kScanRight = 0x4D, kScanEnd = 0x4F,
              kScanDown = 0x50, kScanPgDn = 0x51, kScanInsert = 0x52,
              kScanDel = 0x53, kScanAltMinus = 0x82, kScanAltEquals = 0x83;

// The PC scan codes of the letters A-Z, for the Alt keys.
constexpr int kLetterScan[26] = {
    0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
    0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C,
};

void Deliver(KeyDecoder& d, int key) {
  if (d.size == KeyDecoder::kQueueSize) return;
  d.queue[(d.head + d.size) % KeyDecoder::kQueueSize] = d.pasting ? key + kPastedKey : key;
  ++d.size;
}

void DeliverScan(KeyDecoder& d, int scan) { Deliver(d, kExtendedKey + scan); }

// The cursor keys shared by the CSI and SS3 forms; false when not one.
bool DeliverCursorKey(KeyDecoder& d, char final_byte) {
  switch (final_byte) {
    case 'A': DeliverScan(d, kScanUp); return true;
    case 'B': DeliverScan(d, kScanDown); return true;
    case 'C': DeliverScan(d, kScanRight); return true;
    case 'D': DeliverScan(d, kScanLeft); return true;
    case 'H': DeliverScan(d, kScanHome); return true;
    case 'F': DeliverScan(d, kScanEnd); return true;
    default: return false;
  }
}

// The number at parameter position `index` ("5" of "5;3" is 0), -1 when
// it has no digits or is too long for any key.
int Parameter(const KeyDecoder& d, int index) {
  int value = -1;
  for (int i = 0; i < d.parameter_count; ++i) {
    char c = d.parameters[i];
    if (c == ';') {
      if (index-- == 0) return value;
      value = -1;
      continue;
    }
    if (c < '0' || c > '9') return -1;
    if (index == 0) {
      value = (value < 0 ? 0 : value * 10) + (c - '0');
      if (value > 9999) return -1;
    }
  }
  return index == 0 ? value : -1;
}

int ParameterFields(const KeyDecoder& d) {
  int fields = d.parameter_count > 0 ? 1 : 0;
  for (int i = 0; i < d.parameter_count; ++i) fields += d.parameters[i] == ';';
  return fields;
}

// A finished CSI sequence. Modifiers (Shift, Ctrl: "1;5A") are ignored, so
// Ctrl-Up is still Up.
void FinishCsi(KeyDecoder& d, char final_byte) {
  if (d.odd) return;
  if (final_byte == '~') {
    switch (Parameter(d, 0)) {
      case 1: case 7: DeliverScan(d, kScanHome); break;
      case 2: DeliverScan(d, kScanInsert); break;
      case 3: DeliverScan(d, kScanDel); break;
      case 4: case 8: DeliverScan(d, kScanEnd); break;
      case 5: DeliverScan(d, kScanPgUp); break;
      case 6: DeliverScan(d, kScanPgDn); break;
      case 200: d.pasting = true; break;   // a paste starts
      case 201: d.pasting = false; break;  // and ends
      default: break;  // function keys and the like: dropped
    }
    return;
  }
  if (final_byte == 'R' && ParameterFields(d) == 2) {
    // A cursor position report: the answer to ESC "[6n", never a key.
    int row = Parameter(d, 0), column = Parameter(d, 1);
    if (row > 0 && column > 0) {
      ++d.reports;
      d.report_row = row;
      d.report_column = column;
    }
    return;
  }
  if (final_byte == 'M' && d.parameter_count == 0) {
    d.state = State::kMouse;  // an X10 mouse report: three raw bytes follow
    d.mouse_left = 3;
    return;
  }
  if (final_byte == 'K') {
    DeliverScan(d, kScanEnd);
    return;
  }
  DeliverCursorKey(d, final_byte);
}

void AltKey(KeyDecoder& d, uint8_t c) {
  if (c >= 'a' && c <= 'z') {
    DeliverScan(d, kLetterScan[c - 'a']);
  } else if (c >= 'A' && c <= 'Z') {
    DeliverScan(d, kLetterScan[c - 'A']);
  } else if (c == '-') {
    DeliverScan(d, kScanAltMinus);
  } else if (c == '=' || c == '+') {  // plus: the shifted equals key
    DeliverScan(d, kScanAltEquals);
  }
  // Alt with anything else has no PC code here: dropped.
}

void StartUtf8(KeyDecoder& d, uint8_t c) {
  if (c >= 0xC2 && c <= 0xDF) {
    d.utf8_left = 1, d.code_point = c & 0x1F, d.utf8_minimum = 0x80;
  } else if (c >= 0xE0 && c <= 0xEF) {
    d.utf8_left = 2, d.code_point = c & 0x0F, d.utf8_minimum = 0x800;
  } else if (c >= 0xF0 && c <= 0xF4) {
    d.utf8_left = 3, d.code_point = c & 0x07, d.utf8_minimum = 0x10000;
  } else {
    return;  // not a lead byte: dropped
  }
  d.state = State::kUtf8;
}

// A character typed on a UTF-8 terminal: its CP437 byte if it has one and
// it is not a control code in disguise (the glyphs of 01h-1Fh).
void FinishUtf8(KeyDecoder& d) {
  char32_t cp = d.code_point;
  if (cp < d.utf8_minimum || (cp >= 0xD800 && cp <= 0xDFFF)) return;
  int byte = UnicodeToCp437(cp);
  if (byte >= 0x20 && byte != 0x7F) Deliver(d, byte);
}

void Ground(KeyDecoder& d, uint8_t c) {
  bool was_after_cr = d.after_cr;
  d.after_cr = false;
  if (c == 0x1B) {
    d.state = State::kEscape;
  } else if (c == 0x7F || c == 0x08) {
    Deliver(d, 0x08);
  } else if (c == 0x0D) {
    Deliver(d, 0x0D);
    d.after_cr = true;
  } else if (c == 0x0A) {
    if (!was_after_cr) Deliver(d, 0x0D);
  } else if (c == 0x00 && was_after_cr) {
    // CR NUL, as telnet sends a bare Enter.
  } else if (c < 0x80 || !d.utf8) {
    Deliver(d, c);
  } else {
    StartUtf8(d, c);
  }
}

void Escape(KeyDecoder& d, uint8_t c) {
  d.state = State::kGround;
  if (c == '[') {
    d.state = State::kCsi;
    d.parameter_count = 0;
    d.odd = false;
  } else if (c == 'O') {
    d.state = State::kSs3;
  } else if (c == 0x1B) {
    Deliver(d, 0x1B);  // the first ESC stood alone
    d.state = State::kEscape;
  } else if (d.side == KeySide::kCaller) {
    Deliver(d, 0x1B);  // Esc; the byte that came with it is taken too
  } else {
    AltKey(d, c);
  }
}

void Csi(KeyDecoder& d, uint8_t c) {
  if (c == '[' && d.parameter_count == 0 && !d.odd) {
    d.state = State::kCsiBracket;  // Linux console F1-F5
  } else if (c >= 0x30 && c <= 0x3F) {
    if (d.parameter_count < KeyDecoder::kMaxParameters) {
      d.parameters[d.parameter_count++] = static_cast<char>(c);
    } else {
      d.odd = true;
    }
    if (c < '0' || c > ';' || c == ':') d.odd = true;  // private markers
  } else if (c >= 0x20 && c <= 0x2F) {
    d.odd = true;  // intermediate bytes: no key has them
  } else if (c >= 0x40 && c <= 0x7E) {
    d.state = State::kGround;
    FinishCsi(d, static_cast<char>(c));
  } else {
    // Not part of any sequence: drop what came before, keep the byte.
    d.state = State::kGround;
    Ground(d, c);
  }
}

void Feed(KeyDecoder& d, uint8_t c) {
  switch (d.state) {
    case State::kGround:
      Ground(d, c);
      return;
    case State::kEscape:
      Escape(d, c);
      return;
    case State::kCsi:
      Csi(d, c);
      return;
    case State::kCsiBracket:
      d.state = State::kGround;
      if (c < 0x20 || c >= 0x7F) Ground(d, c);
      return;
    case State::kSs3:
      d.state = State::kGround;
      if (DeliverCursorKey(d, static_cast<char>(c))) return;
      if (c == 'M') {
        Deliver(d, 0x0D);  // keypad Enter
      } else if (c < 0x20 || c >= 0x7F) {
        Ground(d, c);
      }
      return;
    case State::kMouse:
      if (--d.mouse_left == 0) d.state = State::kGround;
      return;
    case State::kUtf8:
      if ((c & 0xC0) != 0x80) {
        d.state = State::kGround;
        Ground(d, c);
        return;
      }
      d.code_point = (d.code_point << 6) | (c & 0x3F);
      if (--d.utf8_left == 0) {
        d.state = State::kGround;
        FinishUtf8(d);
      }
      return;
  }
}

}  // namespace

void KeyDecoderReset(KeyDecoder& decoder, KeySide side, bool utf8) {
  decoder = KeyDecoder();
  decoder.side = side;
  decoder.utf8 = utf8;
}

void KeyDecoderFeed(KeyDecoder& decoder, std::string_view bytes) {
  for (char c : bytes) Feed(decoder, static_cast<uint8_t>(c));
}

bool KeyDecoderPending(const KeyDecoder& decoder) {
  return decoder.state != State::kGround;
}

bool KeyDecoderInSequence(const KeyDecoder& decoder) {
  return decoder.state != State::kGround && decoder.state != State::kEscape;
}

void KeyDecoderTimeout(KeyDecoder& decoder) {
  if (decoder.state == State::kEscape) {
    Deliver(decoder, 0x1B);
  } else if (decoder.state == State::kSs3) {
    // ESC O with nothing after it: Alt-O from the sysop, Esc from a caller.
    if (decoder.side == KeySide::kSysop) {
      AltKey(decoder, 'O');
    } else {
      Deliver(decoder, 0x1B);
    }
  }
  decoder.state = State::kGround;
}

bool KeyDecoderKeyWaiting(const KeyDecoder& decoder) { return decoder.size > 0; }

int KeyDecoderRead(KeyDecoder& decoder) {
  if (decoder.size == 0) return -1;
  int key = decoder.queue[decoder.head];
  decoder.head = (decoder.head + 1) % KeyDecoder::kQueueSize;
  --decoder.size;
  return key;
}
