// slime.dat, the sewers' board: whatever the file holds, a post gives a
// board of 18 lines, each kept line cut to 100, the new post last; and the
// board is shown to a caller (through the file) with bounded output.
#include "community/news.h"
#include "community/slime.h"
#include "door/door.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view contents = FuzzBytes(data, size);
  std::string board = SlimeBoardAfterPost(contents, "Author", "|10", "the text");
  std::vector<std::string> lines = SplitLines(board);
  FuzzCheck(lines.size() == kSlimeLines, "a board after a post has 18 lines");
  for (int i = 0; i < kSlimeLines - 2; ++i)
    FuzzCheck(lines[i].size() <= kSlimeLineCut, "kept lines cut to 100");
  FuzzCheck(lines[kSlimeLines - 2] == "|07- |15Author", "the author line last but one");
  FuzzCheck(lines[kSlimeLines - 1] == "|10the text|16", "the text line last");

  FuzzGameDir();
  FuzzWriteFile(kSlimeFile, contents);
  MemoryPort& port = FuzzCallerPort('N');
  caller.page_length = 0;
  ShowSlimeBoard();
  FlushOutput();
  FuzzCheck(port.Sent().size() <= 6 * contents.size() + 4096, "output bounded by the board");
  return 0;
}
