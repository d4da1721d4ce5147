// The frame of a visit: program entry, the title and the farewell.
#pragma once

#include <functional>

int ProgramEntry(int argc, char** argv);
void ShowTitle();
void QuitSequence();
// Runs part of a visit (ProgramEntry runs the whole visit through it). An
// ending inside it (a hang-up, the signals, inactivity, time up, a kick, a
// refusal) unwinds to here: the player is stored as it stands, the door is
// shut down, and the ending's exit code comes back. -1 when the part ran to
// its end.
int RunVisitPart(const std::function<void()>& part);
