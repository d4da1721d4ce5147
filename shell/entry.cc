#include "shell/entry.h"

int ProgramEntry(int, char**) { return 0; }
void ShowTitle() {}
void QuitSequence() {}
