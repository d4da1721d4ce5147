#include "records/text_section.h"

void ShowTextSection(uint8_t, const std::string&) {}
