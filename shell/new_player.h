#pragma once

void CreatePlayer();
void ShowWelcomeScreen();
void ShowGenderBox();
