// The frame of a visit: program entry, the title and the farewell.
#pragma once

int ProgramEntry(int argc, char** argv);
void ShowTitle();
void QuitSequence();
