// The sysop's keyboard: the raw bytes of the sysop's terminal through the
// key decoder (door/key_decoder.h), Alt keys included.
#include "door/key_decoder.h"
#include "door/local_console.h"

namespace {

struct Keyboard {
  int fd = -1;
  KeyDecoder decoder;
};

Keyboard keyboard;

}  // namespace

void ConsoleKeyboardReset(bool utf8) {
  KeyDecoderReset(keyboard.decoder, KeySide::kSysop, utf8);
}

void ConsoleAttachKeyboard(int in_fd) {
  ConsoleKeyboardReset(in_fd >= 0 ? LocaleIsUtf8() : true);
  keyboard.fd = in_fd;
}

int ConsoleKeyboardFd() { return keyboard.fd; }

void ConsoleKeyboardFeed(std::string_view bytes) {
  KeyDecoderFeed(keyboard.decoder, bytes);
}

bool ConsoleKeyboardPending() { return KeyDecoderPending(keyboard.decoder); }

void ConsoleKeyboardTimeout() { KeyDecoderTimeout(keyboard.decoder); }

bool ConsoleKeyWaiting() { return KeyDecoderKeyWaiting(keyboard.decoder); }

int ConsoleReadKey() { return KeyDecoderRead(keyboard.decoder); }
