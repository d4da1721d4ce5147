/*
 * Puts a scripted memory port in place of the caller's line: installing it rebuilds the visit
 * state around the port, screens then run against it, and uninstalling detaches it.
 */
#include "door/test_port.h"

#include <cstdio>
#include <cstdlib>

#include "door/door.h"
#include "door/door_internal.h"
#include "door/local_console.h"
#include "platform/signals.h"

using namespace door_internal;

void MemoryPort::Idle(int /*timeout_ms*/) {
  ++idle_calls;
  // The hook may append input or drop the carrier; the door looks at both again after this wait.
  if (on_idle) {
    on_idle(*this);
    return;
  }
  std::fprintf(stderr,
               "MemoryPort: the door waits for a key and the test has no "
               "more scripted input (%zu bytes read)\n",
               input_pos);
  std::abort();
}

void InstallPortForTest(MemoryPort* port) {
  InstallDoorHooks();
  caller = CallerInfo();
  caller.comm_port = 1;
  caller.baud_rate = 38400;
  caller.user_name = "Test Caller";
  caller.user_alias = "Tester";
  caller.minutes_left = 60;
  caller.ansi = 1;
  // A fresh visit on the port: every record of its state as at a start.
  VisitState& visit = ThisVisit();
  visit = VisitState();
  visit.line.port = port;
  visit.line.from_test = true;
  visit.clock.test_delays = true;
  SetHangupSignal(0);
  ResetCallerKeys();
  ConsoleAttachKeyboard(-1);
  screen = ScreenModel();
  LocalAnsiReset();
  ConsoleSetWindow(1, 24);
  // Must follow the reset of the visit state, which would wipe the clock this sets.
  SetTimeLimit(60);
}

void UninstallPortForTest() {
  // Moves bytes still pending into output, so a test can compare it afterwards.
  if (ThisVisit().line.port) ThisVisit().line.port->Flush();
  ThisVisit().line.port = nullptr;
  ThisVisit().line.from_test = false;
  ThisVisit().clock.test_delays = false;
}

// Call after installing the port, which replaces this flag with the rest of the visit state.
void EnableSysopKeysForTest(bool on) { ThisVisit().console.sysop_keys = on; }

long long TestDelayTotalMs() { return ThisVisit().clock.test_delay_total_ms; }

int EndingOf(const std::function<void()>& part) {
  try {
    part();
    return -1;
  } catch (const VisitEnded& ending) {
    return ending.exit_code;
  }
}
