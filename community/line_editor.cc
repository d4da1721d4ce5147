/*
 * Reads mail text key by key, echoing it and wrapping full lines at a word. EditMailText numbers
 * and stores the lines, feeding what one EditMailLine call carries over into the next.
 */
#include "community/line_editor.h"

#include "door/door.h"

namespace {

bool IsControl(char c) {
  auto byte = static_cast<unsigned char>(c);
  return byte < 0x20 || byte == 0x7F;
}

}  // namespace

LineBreak BreakFullLine(const std::string& line) {
  size_t space = line.rfind(' ');
  // Column numbers count from 1: the space at index i stands in column i+1.
  if (space == std::string::npos || space + 1 <= kMailWrapColumn)
    return {line, ""};
  // The space itself is dropped: at index 65 of 73 characters, 65 stay and 7 move on.
  return {line.substr(0, space), line.substr(space + 1)};
}

std::string EditMailLine(const std::string& carried, std::string& carry_out) {
  // Copied before carry_out is cleared, because EditMailText passes the same string for both.
  std::string line = carried;
  if (line.size() > kMailLineLength - 1) line.resize(kMailLineLength - 1);
  carry_out.clear();
  if (!line.empty()) SendRaw(line);
  for (;;) {
    char key = GetTextKey();
    if (key == '\b') {
      if (!line.empty()) {
        SendRaw("\b \b");
        line.pop_back();
      }
      continue;
    }
    if (key == '\r') break;
    if (IsControl(key)) continue;
    line += key;
    SendRaw(std::string(1, key));
    if (line.size() >= static_cast<size_t>(kMailLineLength)) {
      LineBreak cut = BreakFullLine(line);
      // Rubs the carried word off the screen; the next call sends it again on its own line.
      for (size_t i = 0; i < cut.carry.size(); ++i) SendRaw("\b \b");
      line = cut.line;
      carry_out = cut.carry;
      break;
    }
  }
  SendLineRaw("");
  return line;
}

int EditMailText(MailRecord& record, int first_line) {
  if (first_line < 1) first_line = 1;
  if (first_line > kMailLines) return kMailLines;
  std::string carry;
  for (int number = first_line;; ++number) {
    SetForeground(10);
    WritePiped(IntToStr(number));
    WritePiped("|02> |15");
    std::string line = EditMailLine(carry, carry);
    record.text_lines[number - 1].Set(line);
    if (line.empty() || number == kMailLines) return number;
  }
}
