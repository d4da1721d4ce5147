// The new-virus dialogue run by login for a caller without a record.
#pragma once

#include <string>

void CreatePlayer();
void ShowWelcomeScreen();
void ShowGenderBox();

// Whether a typed virus name may be taken: 3 or more visible characters and
// not the hostess's name in any letter case or colouring.
bool VirusNameAcceptable(const std::string& typed);
// The player in play's starting values for a new virus.
void GiveStartingValues();
