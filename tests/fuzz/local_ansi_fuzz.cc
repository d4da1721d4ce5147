// The local ANSI interpreter that draws everything sent to the caller on the
// sysop's screen model. The first byte picks the text window (as the game
// sets it: the whole screen, or rows 1-24 above the status line); the rest
// is the byte stream. After every byte the cursor is inside the window and
// the attribute's bits are the interpreter's; painting the model onto a
// terminal leaves nothing to paint a second time.
#include "door/local_console.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

void CheckCursor() {
  FuzzCheck(screen.window_top >= 1 && screen.window_bottom <= 25 &&
                screen.window_top <= screen.window_bottom,
            "the window stays on the screen");
  FuzzCheck(screen.cursor_column >= 1 && screen.cursor_column <= 80,
            "the cursor column is on the screen");
  FuzzCheck(screen.cursor_row >= screen.window_top &&
                screen.cursor_row <= screen.window_bottom,
            "the cursor row is inside the window");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  static ScreenModel shown;
  screen = ScreenModel();
  shown = ScreenModel();
  LocalAnsiReset();
  switch (data[0] % 3) {
    case 0: ConsoleSetWindow(1, 25); break;
    case 1: ConsoleSetWindow(1, 24); break;
    default: ConsoleSetWindow(3 + data[0] % 10, 24); break;
  }
  for (size_t i = 1; i < size; ++i) {
    LocalAnsiPut(static_cast<char>(data[i]));
    CheckCursor();
  }
  bool utf8 = data[0] & 0x80;
  PaintDiff(shown, screen, utf8);
  FuzzCheck(PaintDiff(shown, screen, utf8).empty(), "a painted screen needs no second paint");
  return 0;
}
