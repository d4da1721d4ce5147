#pragma once

void MainMenu();
void ShowMainScreen();
void ShowStats();
void ShowAboutAuthors();
void TellDead();
