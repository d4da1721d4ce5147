// Hang-up and termination signals. SIGHUP, SIGTERM and SIGINT are a lost
// carrier: the handler only sets a flag and interrupts the wait in poll, and
// the door layer ends the visit from its own loop, so a game file being
// written is never cut in the middle. SIGPIPE is ignored: a failed write is
// a lost carrier.
#pragma once

#include <csignal>

void InstallSignalHandlers();
// The number of the hang-up signal received, or 0.
int HangupSignal();
// Tests and the signal handler set it; 0 clears it.
void SetHangupSignal(int signal_number);

// A resize of the terminal (SIGWINCH) is noted, and interrupts a wait in
// poll, so that a program painting the whole screen can paint it again.
void InstallResizeSignal();
// True once for every resize noted since the last call.
bool TakeResizeSignal();
