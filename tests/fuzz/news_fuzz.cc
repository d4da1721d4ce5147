// Today's news zelvina.nws, as the game lists it and as the bulletins show
// it. Its lines split on CR LF, LF or CR and hold no line end; the listing
// (through the file, pauses answered) ends with bounded output; the plain
// text bulletin holds no control byte but its CR LF line ends and the HTML
// page nothing the news could smuggle in as markup.
#include <string>

#include "community/news.h"
#include "door/door.h"
#include "records/bulletin_render.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view bytes = FuzzBytes(data, size);
  size_t line_bytes = 0;
  for (const std::string& line : SplitTextLines(bytes)) {
    FuzzCheck(line.find_first_of("\r\n") == std::string::npos, "a line holds no line end");
    line_bytes += line.size();
  }
  FuzzCheck(line_bytes <= bytes.size(), "the lines are no more than the file");

  std::vector<std::string> lines = NewsBulletinLines(bytes);
  std::string plain = PipedToPlainText(lines);
  for (size_t i = 0; i < plain.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(plain[i]);
    bool line_end = (c == '\r' && i + 1 < plain.size() && plain[i + 1] == '\n') ||
                    (c == '\n' && i > 0 && plain[i - 1] == '\r');
    FuzzCheck(c >= 0x20 || line_end, "no control byte in the plain text bulletin");
  }
  std::string html = PipedToHtml("News", lines);
  FuzzCheck(html.find("<script") == std::string::npos && html.find("<img") == std::string::npos,
            "no markup from the news in the page");

  FuzzGameDir();
  FuzzWriteFile(kNewsFile, bytes);
  MemoryPort& port = FuzzCallerPort();
  ListNewsFile(kNewsFile);
  FlushOutput();
  FuzzCheck(port.Sent().size() <= 6 * bytes.size() + 256 * (SplitTextLines(bytes).size() + 1),
            "the listing's output is bounded by the file");
  return 0;
}
