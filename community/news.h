// Today's news zelvina.nws and yesterday's zelvina.old.
#pragma once

#include <string>

void AddNewsLine(const std::string& text);
void NewsDayRollover();
void NewsPrompt();
void MakeAnnouncement();
void ListNewsFile(const std::string& name);
