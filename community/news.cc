#include "community/news.h"

void AddNewsLine(const std::string&) {}
void NewsDayRollover() {}
void NewsPrompt() {}
void MakeAnnouncement() {}
void ListNewsFile(const std::string&) {}
