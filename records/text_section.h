// Named sections of the sysop's text files zel-scr.<n>.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Shows one section page by page; a missing file or section shows nothing.
void ShowTextSection(uint8_t file_number, const std::string& section_name);

// The lines of a section in a file's text (CR LF or LF lines, each cut to
// 255 characters); found is false when no header "@" + name exists.
std::vector<std::string> SectionLines(const std::string& file_text,
                                      const std::string& section_name, bool& found);
