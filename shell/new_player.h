// The new-virus dialogue run by login for a caller without a record.
#pragma once

#include <string>

void CreatePlayer();
void ShowWelcomeScreen();
void ShowGenderBox();

// The player in play's starting values for a new virus.
void GiveStartingValues();
