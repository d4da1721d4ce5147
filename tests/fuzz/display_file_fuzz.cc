// A text or ANSI screen shown whole to the caller (instruct.doc, the .ans
// and .asc screens): the first byte gives the page length (0: no pages) and
// whether the file is paged; the rest is the file. It is sent as it is, up
// to a Ctrl-Z, with More prompts answered, so what goes out is the file's
// bytes (translated for a UTF-8 caller) plus the prompts.
#include "door/door.h"
#include "door/door_internal.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  std::string_view bytes = FuzzBytes(data + 1, size - 1);
  FuzzGameDir();
  FuzzWriteFile("instruct.doc", bytes);
  MemoryPort& port = FuzzCallerPort();
  caller.page_length = static_cast<uint8_t>(data[0] & 0x3F);
  door_internal::ThisVisit().line.utf8 = data[0] & 0x40;
  DisplayFile("instruct.doc", data[0] & 0x80);
  FlushOutput();
  // A More prompt, its answer and the backspaces over it take under 512.
  size_t lines = 1;
  for (char c : bytes) lines += c == '\n';
  FuzzCheck(port.Sent().size() <= 3 * bytes.size() + 512 * lines, "output bounded by the file");
  return 0;
}
