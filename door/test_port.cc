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
  line_port = port;
  port_from_test = true;
  sysop_keys = false;
  screen_painted = false;
  keyboard_gone = false;
  door_shut_down = false;
  test_delays = true;
  test_delay_total_ms = 0;
  idle_start = 0;
  last_status_minute = -1;
  five_minute_warning_given = false;
  in_chat = false;
  line_count = 1;
  last_key_local = false;
  status_help = false;
  SetHangupSignal(0);
  caller_utf8 = false;
  ResetCallerKeys();
  ConsoleAttachKeyboard(-1);
  screen = ScreenModel();
  LocalAnsiReset();
  ConsoleSetWindow(1, 24);
  SetTimeLimit(60);
}

void UninstallPortForTest() {
  if (line_port) line_port->Flush();
  line_port = nullptr;
  port_from_test = false;
  test_delays = false;
}

void EnableSysopKeysForTest(bool on) { sysop_keys = on; }

long long TestDelayTotalMs() { return test_delay_total_ms; }

int EndingOf(const std::function<void()>& part) {
  try {
    part();
    return -1;
  } catch (const VisitEnded& ending) {
    return ending.exit_code;
  }
}
