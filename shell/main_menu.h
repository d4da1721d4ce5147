#pragma once

// One turn of the main menu: the mail, then the screen and one key. False
// when the visit goes on to its farewell: the caller quit, or the virus is
// dead today.
bool MainMenu();
// The main screen; a board in a league (in_league) offers its ranking on it.
void ShowMainScreen(bool in_league);
void ShowAboutAuthors();
// The screen row of the main menu's entry for key: 0 for a key with none
// (a hidden one, or a key the menu does not take). An entry only of a board
// in a league keeps its row on a board of its own, empty.
int MainMenuEntryRow(char key);
// The row of the choice box's prompt under the entries.
int MainMenuChoiceRow();
