// laugh.dat: the jokes are never more than the lines after the count, each
// cut to 255 characters, and a file with a joke line always yields a joke.
#include "community/laugh.h"
#include "community/news.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(FuzzBytes(data, size));
  std::vector<std::string> jokes = ParseJokes(text);
  size_t lines = SplitLines(text).size();
  FuzzCheck(jokes.size() + 1 <= std::max<size_t>(lines, 1), "no more jokes than lines");
  FuzzCheck(lines < 2 || !jokes.empty(), "a joke line gives a joke");
  FuzzCheck(FuzzLinesAtMost(jokes, 255), "jokes cut to 255");
  return 0;
}
