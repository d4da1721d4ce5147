// Tests: tests/door/key_decoder_test.cc (every sequence, each split at
// every byte, for both sides).
// Raw terminal bytes decoded into the PC keyboard's codes, for both sides
// of a visit: the sysop's terminal and the caller's line. Terminals send the
// cursor and editing keys as escape sequences (CSI: ESC "[", parameter and
// intermediate bytes, one final byte 40h-7Eh; SS3: ESC "O" and one byte),
// Backspace as 7Fh or 08h and Enter as CR, CR LF, CR NUL or LF. A sequence
// may arrive split across reads, so the decoder is a small state machine
// fed byte by byte; a sequence that is no known key (function keys, Insert
// on the caller's side, mouse reports, cursor position reports, anything
// unknown) is dropped whole. Text the terminal pastes between the bracketed
// paste marks (ESC "[200~" and ESC "[201~") comes out marked as pasted.
#pragma once

#include <cstdint>
#include <string_view>

// What ESC followed by another byte means: the sysop's terminal sends Alt
// and a key that way; on the caller's line it is an Esc that swallows the
// byte after it.
enum class KeySide : uint8_t { kSysop, kCaller };

struct KeyDecoder {
  static constexpr int kQueueSize = 256;     // keys beyond this are dropped
  static constexpr int kMaxParameters = 16;  // CSI parameter bytes kept

  enum class State : uint8_t {
    kGround, kEscape, kCsi, kCsiBracket, kSs3, kUtf8, kMouse,
  };

  KeySide side = KeySide::kSysop;
  bool utf8 = true;  // bytes 80h-FFh arrive as UTF-8 (else as single bytes)
  State state = State::kGround;
  char parameters[kMaxParameters] = {};
  int parameter_count = 0;
  bool odd = false;          // the CSI held bytes no key sequence has
  int mouse_left = 0;        // bytes of an X10 mouse report still to come
  char32_t code_point = 0;   // UTF-8 character being collected
  int utf8_left = 0;
  char32_t utf8_minimum = 0;
  bool after_cr = false;     // an LF or NUL right after CR is the same Enter
  bool pasting = false;      // between the bracketed paste marks
  int queue[kQueueSize] = {};
  int head = 0;
  int size = 0;
  // The last cursor position report (ESC "[" row ";" column "R"), counted.
  int reports = 0;
  int report_row = 0;
  int report_column = 0;
};

// An extended key comes out as this plus its PC scan code.
constexpr int kExtendedKey = 0x100;
// Added to every key that came inside a bracketed paste.
constexpr int kPastedKey = 0x1000;

// Empties the decoder and its queue; utf8 says how bytes 80h-FFh arrive.
// The cursor report count starts again at 0.
void KeyDecoderReset(KeyDecoder& decoder, KeySide side, bool utf8);
void KeyDecoderFeed(KeyDecoder& decoder, std::string_view bytes);
// True while the decoder holds the start of a sequence (a lone ESC, part of
// an escape sequence or of a UTF-8 character): the rest is waited for a
// short while, then KeyDecoderTimeout is called.
bool KeyDecoderPending(const KeyDecoder& decoder);
// True when what is pending is more than a lone ESC (a sequence under way).
bool KeyDecoderInSequence(const KeyDecoder& decoder);
// Ends what is pending once its wait has passed: a lone ESC is Esc (on the
// sysop's side ESC "O" alone is Alt-O, on the caller's Esc); any other
// unfinished sequence is dropped.
void KeyDecoderTimeout(KeyDecoder& decoder);
bool KeyDecoderKeyWaiting(const KeyDecoder& decoder);
// The next key: an ordinary key as its byte (0-255), an extended key as
// kExtendedKey + its scan code, either with kPastedKey added when it was
// pasted; -1 when none is waiting.
int KeyDecoderRead(KeyDecoder& decoder);
