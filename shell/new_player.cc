#include "shell/new_player.h"

void CreatePlayer() {}
void ShowWelcomeScreen() {}
void ShowGenderBox() {}
