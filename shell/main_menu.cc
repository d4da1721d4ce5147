#include "shell/main_menu.h"

void MainMenu() {}
void ShowMainScreen() {}
void ShowStats() {}
void ShowAboutAuthors() {}
void TellDead() {}
