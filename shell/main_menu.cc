#include "shell/main_menu.h"
#include "shell/game.h"

void MainMenu() { quit_request = true; }
void ShowMainScreen() {}
void ShowStats() {}
void ShowAboutAuthors() {}
void TellDead() {}
