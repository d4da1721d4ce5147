// The sources of `zeldata compile`: TOML for the level tables, the riddles
// and the jokes, plain text for the instructions and the text sections. The
// first byte picks the kind of source; the rest is its text. A source either
// compiles or names its fault; one that compiles decompiles to a source that
// compiles to the same bytes.
#include <string>

#include "tests/fuzz/fuzz_support.h"
#include "tools/data_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const DataFile kind = FuzzDataKind(data[0]);
  std::string_view source = FuzzBytes(data + 1, size - 1);
  std::string installed;
  DataError error;
  if (!CompileSource(kind, source, "source", installed, error)) {
    FuzzCheck(!error.message.empty(), "a source that does not compile names its fault");
    return 0;
  }
  std::string decompiled, decompile_error;
  FuzzCheck(DecompileFile(kind, installed, decompiled, decompile_error),
            "compiled data decompiles");
  std::string again;
  DataError again_error;
  FuzzCheck(CompileSource(kind, decompiled, "decompiled", again, again_error),
            "a decompiled source compiles");
  FuzzCheck(again == installed, "compile(decompile(data)) == data");
  return 0;
}
