#pragma once

void MainMenu();
void ShowMainScreen();
void ShowAboutAuthors();
