// The frame of a visit: program entry, the title and the farewell.
#pragma once

int ProgramEntry(int argc, char** argv);
void ShowTitle();
void QuitSequence();
// Puts the ending hooks that store the player as it stands (hang-up, the
// signals, inactivity, time up, kick) in place of the door layer's own,
// which they then run. ProgramEntry does it right after InstallDoorHooks.
void InstallStoringEndings();
