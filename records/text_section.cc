// Text sections: "@NAME" header lines split a sysop-edited text file into
// named parts, shown with the More prompt every page.
#include "records/text_section.h"

#include <algorithm>
#include <cerrno>

#include "door/door.h"
#include "door/game_text.h"
#include "door/sysop_log.h"
#include "platform/files.h"

std::vector<std::string> SectionLines(const std::string& file_text,
                                      const std::string& section_name, bool& found) {
  std::vector<std::string> lines;
  found = false;
  std::string header = "@" + section_name;
  size_t at = 0;
  while (at < file_text.size()) {
    size_t end = std::min(file_text.find('\n', at), file_text.size());
    std::string line = file_text.substr(at, end - at);
    at = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() > 255) line.resize(255);
    if (!found) {
      found = line == header;
      continue;
    }
    if (!line.empty() && line[0] == '@') break;
    lines.push_back(line);
  }
  return lines;
}

void ShowTextSection(uint8_t file_number, const std::string& section_name) {
  std::string text;
  std::string file = "zel-scr." + std::to_string(file_number);
  if (!ReadGameText(file, text)) {
    // One that is there but cannot be read has had its reason logged.
    if (errno == ENOENT) LogEvent("bad game file: " + file + " missing");
    return;
  }
  bool found = false;
  std::vector<std::string> lines = SectionLines(text, section_name, found);
  if (!found) LogEvent("bad game file: " + file + " has no @" + section_name + " section");
  int counter = 1;
  // A page length of 0 (a drop file that gives none) means no pages, as in
  // the door's file viewer, rather than a prompt after every line.
  bool paging = caller.page_length != 0;
  for (const std::string& line : lines) {
    WritePipedLine(line);
    ++counter;
    if (counter >= caller.page_length && paging) {
      int answer = hooks.more_prompt ? hooks.more_prompt() : MorePrompt();
      if (answer == 2) return;
      if (answer == 3) paging = false;
      counter = 1;
    }
  }
}
