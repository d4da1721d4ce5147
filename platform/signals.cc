/*
 * Handlers store into a flag and do nothing else; ordinary code looks at the flags later, once the
 * interrupted call has returned. The hang-up number stays until something overwrites it, while
 * TakeResizeSignal clears the resize flag as it reports it.
 */
#include "platform/signals.h"

#include <cstring>

namespace {
volatile sig_atomic_t hangup_signal = 0;

volatile sig_atomic_t resized = 0;

void OnHangupSignal(int signal_number) { hangup_signal = signal_number; }
void OnResize(int) { resized = 1; }
}  // namespace

void InstallSignalHandlers() {
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  sigemptyset(&action.sa_mask);
  action.sa_handler = SIG_IGN;
  sigaction(SIGPIPE, &action, nullptr);
  // No SA_RESTART: a blocking poll, read or write returns EINTR at once.
  action.sa_handler = OnHangupSignal;
  action.sa_flags = 0;
  sigaction(SIGHUP, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGINT, &action, nullptr);
}

int HangupSignal() { return hangup_signal; }
void SetHangupSignal(int signal_number) { hangup_signal = signal_number; }

void InstallResizeSignal() {
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  sigemptyset(&action.sa_mask);
  action.sa_handler = OnResize;  // no SA_RESTART: poll returns at once
  sigaction(SIGWINCH, &action, nullptr);
}

bool TakeResizeSignal() {
  if (!resized) return false;
  // Several resizes before a call leave one flag set, so together they yield a single true.
  resized = 0;
  return true;
}
