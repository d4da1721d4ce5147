// The login, and the new-virus dialogue it runs for a caller without a
// record.
#pragma once

#include <string>

// Opens the player file (a new one starts a new news day) and logs the
// caller in: a known caller plays on, a new one is offered a virus, and a
// new caller of a full game is refused.
void OpenPlayerFile();
void CreatePlayer();
void ShowWelcomeScreen();
void ShowGenderBox();
// The gender box's row of key's entry (0: a key with none) and the row the
// key is typed on.
int GenderEntryRow(char key);
int GenderChoiceRow();

// The player in play's starting values for a new virus.
void GiveStartingValues();
