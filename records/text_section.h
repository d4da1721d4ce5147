// Named sections of the sysop's text files zel-scr.<n>.
#pragma once

#include <cstdint>
#include <string>

void ShowTextSection(uint8_t file_number, const std::string& section_name);
