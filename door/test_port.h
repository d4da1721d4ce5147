// The door layer's seam for unit tests: a memory port in place of the
// caller's line. Install it, script the caller's keys in `input`, call the
// screen under test, and compare `output` with the exact bytes the caller
// should receive:
//
//   MemoryPort port;
//   port.input = "y\r";
//   InstallPortForTest(&port);   // a remote ANSI caller, fresh door state
//   bool yes = YesNo('N');
//   EXPECT_EQ(port.output, "N\b\x1b[1;35m\x1b[40mYes\r\n");
//   UninstallPortForTest();
//
// While it is installed, TimedDelay does not sleep (the milliseconds asked
// for add up in TestDelayTotalMs), and the local screen model (ScreenModel
// screen in door/local_console.h) shows what the sysop would see.
//
// When GetKey has nothing left to read it calls `on_idle` (a test can add
// input or move the clock there, see clock_hook in platform/clock.h); with
// no on_idle, running out of scripted keys aborts the test with a message,
// so a screen that asks for more keys than the test gives cannot hang.
// Setting `carrier` false makes GetKey run the carrier-lost hook, which
// ends the visit: it throws VisitEnded (test it with EndingOf, or replace
// hooks.on_carrier_lost).
#pragma once

#include <functional>
#include <string>

#include "platform/serial_port.h"

class MemoryPort : public SerialPort {
 public:
  std::string input;        // the caller's bytes, read from input_pos on
  size_t input_pos = 0;
  std::string output;       // every byte sent, in order, once flushed
  bool carrier = true;
  int idle_calls = 0;       // times GetKey waited with nothing to read
  void (*on_idle)(MemoryPort& port) = nullptr;
  // The scripted keys are typed one by one as the screens ask for them,
  // so DropTypedAhead finds none; true makes them all typed ahead.
  bool keys_typed_ahead = false;

  bool Open() override { return true; }
  void Close() override { Flush(); }
  bool CharReady() override { return input_pos < input.size(); }
  uint8_t ReadChar() override {
    return CharReady() ? static_cast<uint8_t>(input[input_pos++]) : 0;
  }
  bool Carrier() override { return carrier; }
  void SendBlock(std::string_view bytes) override { pending_.append(bytes); }
  void Flush() override {
    output += pending_;
    pending_.clear();
  }
  void Idle(int timeout_ms) override;
  bool TypedAheadReady() override { return keys_typed_ahead && CharReady(); }
  // The bytes sent, flushed or not.
  std::string Sent() const { return output + pending_; }

 private:
  std::string pending_;
};

// Puts the door in the state of a remote visit on `port`: caller not local,
// ansi 1, page length 24, one line on the page, a 60-minute time limit, status
// flags cleared, the sysop's Alt commands off, the local screen blank with
// window rows 1-24, and the supervision hooks installed. The caller fields
// can be changed afterwards.
void InstallPortForTest(MemoryPort* port);
// Takes the port away again (DoorShutdown does too).
void UninstallPortForTest();
// Lets the sysop's Alt commands work in the next visit, as in a -L visit.
void EnableSysopKeysForTest(bool on);
long long TestDelayTotalMs();
// Runs part of a visit and gives the exit code of the ending that ended it
// (the VisitEnded it threw), or -1 when it ran to its end.
int EndingOf(const std::function<void()>& part);
