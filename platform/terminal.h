// Terminal modes. A terminal that carries the caller (a pseudo-terminal or
// serial device on standard input) or the sysop's keyboard is put in raw
// mode for the visit and restored on every way out.
#pragma once

// Saves fd's mode and puts it in raw mode: no echo, no line editing, no
// signal keys, no CR or NL translation either way, 8-bit clean, reads
// return at once. False when fd is not a terminal (nothing is changed).
bool EnterRawMode(int fd);
// Puts back the mode saved by EnterRawMode (nothing when none was saved).
// Only async-signal-safe calls, so it may run anywhere.
void RestoreTerminalMode();
// Raw mode again after RestoreTerminalMode (around the sysop's shell).
void ReenterRawMode();
