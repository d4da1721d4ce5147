#include "community/slime.h"

void ShowSlimeBoard() {}
void SpillYourGuts() {}
void AddDefaultSlimePost() {}
bool YeahNopePrompt(char) { return false; }
