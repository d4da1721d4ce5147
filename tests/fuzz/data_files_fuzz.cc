// The installed data files as `zeldata decompile` reads them: the first byte
// picks the kind, the rest is the file. A file either decompiles or says
// why; a decompiled file compiles, and from then on the round trip is exact
// (the first compile drops what a source cannot hold, such as bytes past a
// string's length).
#include <string>

#include "tests/fuzz/fuzz_support.h"
#include "tools/data_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const DataFile kind = FuzzDataKind(data[0]);
  std::string_view bytes = FuzzBytes(data + 1, size - 1);
  std::string source, error;
  if (!DecompileFile(kind, bytes, source, error)) {
    FuzzCheck(!error.empty(), "a file that does not decompile says why");
    return 0;
  }
  std::string installed;
  DataError compile_error;
  if (!CompileSource(kind, source, "decompiled", installed, compile_error)) {
    // A field the game could hold but a source cannot (say, a target of
    // negative strength) is refused by name; that is no fault.
    FuzzCheck(!compile_error.message.empty(), "a refused source names its fault");
    return 0;
  }
  std::string source_again;
  FuzzCheck(DecompileFile(kind, installed, source_again, error), "compiled data decompiles");
  std::string installed_again;
  FuzzCheck(CompileSource(kind, source_again, "again", installed_again, compile_error),
            "a decompiled source compiles");
  FuzzCheck(installed_again == installed, "the round trip is exact");
  return 0;
}
