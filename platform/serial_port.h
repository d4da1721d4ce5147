// The caller's line. The door layer holds one SerialPort and calls only its
// operations; the Linux classes behind it are a stream port on a pair of
// descriptors (standard input and output, or a DOOR32.SYS socket that
// speaks telnet), with a serial device's DCD watched when there is one.
//
// Output is collected in the port and written in blocks by Flush, which the
// door layer calls before every wait and at shutdown.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/telnet.h"

class SerialPort {
 public:
  virtual ~SerialPort() = default;
  // True when the line can be used.
  virtual bool Open() = 0;
  // Flushes what is collected and lets go of the line (the descriptors stay
  // open: they belong to the BBS).
  virtual void Close() = 0;
  // True when a byte can be read at once. Never blocks.
  virtual bool CharReady() = 0;
  // The next byte; only called after CharReady said one is there (0 when
  // none is).
  virtual uint8_t ReadChar() = 0;
  // False once the caller is gone (end of file, hang-up, write error, DCD
  // dropped).
  virtual bool Carrier() = 0;
  // Collects bytes to send; they go out at the next Flush (or when the
  // collection is large).
  virtual void SendBlock(std::string_view bytes) = 0;
  void SendChar(char c) { SendBlock(std::string_view(&c, 1)); }
  // Writes everything collected. A failed write is a lost carrier.
  virtual void Flush() = 0;
  // The descriptor to poll for input, or -1 when the port has none (the
  // door layer then calls Idle in place of a poll).
  virtual int PollFd() const { return -1; }
  // Called by a wait when PollFd is -1; may block up to timeout_ms.
  virtual void Idle(int /*timeout_ms*/) {}
  // True while a byte the caller typed ahead (sent before now) is ready:
  // what a prompt that refused an answer drops.
  virtual bool TypedAheadReady() { return CharReady(); }
  // The rows of the caller's window as the line tells them (a telnet
  // client's NAWS, a terminal's size); 0 when it does not.
  virtual int WindowRows() { return 0; }
};

// A stream port: reads in_fd, writes out_fd. With telnet on, the caller's
// telnet commands are consumed and FFh is doubled on the way out. When
// in_fd is a serial device whose DCD was up at Open, DCD dropping is a lost
// carrier.
class StreamPort : public SerialPort {
 public:
  StreamPort(int in_fd, int out_fd, bool telnet);
  ~StreamPort() override;
  bool Open() override;
  void Close() override;
  bool CharReady() override;
  uint8_t ReadChar() override;
  bool Carrier() override;
  void SendBlock(std::string_view bytes) override;
  void Flush() override;
  int PollFd() const override { return in_fd_; }
  int WindowRows() override;

  // Number of write system calls made so far (for measurements).
  int64_t write_calls() const { return write_calls_; }

 private:
  void ReadAvailable();
  void LoseCarrier() { carrier_ = false; }

  int in_fd_;
  int out_fd_;
  bool telnet_;
  bool is_socket_ = false;
  bool watch_dcd_ = false;
  bool carrier_ = true;
  TelnetDecoder decoder_;
  std::string input_;
  size_t input_pos_ = 0;
  std::string output_;
  int64_t write_calls_ = 0;
};

// True when fd is an open descriptor.
bool DescriptorOpen(int fd);
// True when fd is an open socket.
bool DescriptorIsSocket(int fd);
