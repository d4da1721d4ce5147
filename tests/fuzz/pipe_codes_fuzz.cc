// The pipe-code writer: text with "|nn", "|CL", "|CR" and backtick codes, as
// the game's data files, the news, the slime board and the players' names
// carry it, written to a remote ANSI caller. The first byte picks CP437 or
// UTF-8 on the caller's side. What goes out is bounded by what came in,
// the columns shown and the stripped text are never more than the bytes, and
// padded text shows the width asked, as WritePiped shows it.
#include <numeric>
#include <string>

#include "door/door.h"
#include "door/door_internal.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  std::string_view text = FuzzBytes(data + 1, size - 1);
  MemoryPort& port = FuzzCallerPort();
  door_internal::ThisVisit().line.utf8 = data[0] & 1;
  // No page pauses: the text is written as one piece.
  caller.page_length = 0;
  WritePiped(text);
  FlushOutput();
  // A colour code of two bytes (a backtick code) sends at most 12: the
  // foreground's sequence and the background's again; a text byte at most 3
  // (a CP437 glyph as UTF-8).
  FuzzCheck(port.Sent().size() <= 6 * text.size(), "output bounded by the input");

  std::vector<int> widths = ShownLineWidths(text);
  FuzzCheck(!widths.empty(), "a text shows at least one line");
  int shown = std::accumulate(widths.begin(), widths.end(), 0);
  FuzzCheck(shown >= 0 && static_cast<size_t>(shown) <= text.size(),
            "shown columns bounded by the input");
  FuzzCheck(StripCodes(text).size() <= text.size(), "stripping never adds");
  int width = data[0] >> 1;
  std::vector<int> padded = ShownLineWidths(PadVisible(text, width));
  FuzzCheck(std::accumulate(padded.begin(), padded.end(), 0) == width,
            "PadVisible shows the width asked");
  return 0;
}
