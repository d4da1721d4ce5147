#pragma once

void MainMenu();
// The main screen; a board in a league (in_league) offers its ranking on it.
void ShowMainScreen(bool in_league);
void ShowAboutAuthors();
