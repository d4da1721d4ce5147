// The sysop's text files zel-scr.<n> with their "@NAME" sections. The input's
// first line names the section looked for, the rest is the file. The lines
// found are cut to 255, none is a header, and showing the section to a
// caller (through the file, with More prompts answered) ends.
#include "door/door.h"
#include "records/text_section.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view input = FuzzBytes(data, size);
  size_t newline = input.find('\n');
  if (newline == std::string_view::npos || newline > 16) return 0;
  std::string name(input.substr(0, newline));
  std::string text(input.substr(newline + 1));
  bool found = true;
  std::vector<std::string> lines = SectionLines(text, name, found);
  FuzzCheck(found || lines.empty(), "no lines without the section");
  FuzzCheck(FuzzLinesAtMost(lines, 255), "lines cut to 255");
  for (const std::string& line : lines)
    FuzzCheck(line.empty() || line[0] != '@', "a header ends the section");

  FuzzGameDir();
  FuzzWriteFile("zel-scr.1", text);
  MemoryPort& port = FuzzCallerPort();
  caller.page_length = static_cast<uint8_t>(name.size());
  ShowTextSection(1, name);
  FlushOutput();
  // A colour code sends up to 6 bytes a byte; a More prompt under 512.
  FuzzCheck(port.Sent().size() <= 6 * text.size() + 512 * (lines.size() + 1),
            "output bounded by the section");
  FuzzForgetLog();
  return 0;
}
