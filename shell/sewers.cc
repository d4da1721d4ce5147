#include "shell/sewers.h"

void SewersMenu() {}
void ShowSewersScreen() {}
