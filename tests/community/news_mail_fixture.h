// A temporary game directory for the news and mail tests: the test runs
// inside it with a memory port as the caller's line and a blank player in
// play; everything is put back afterwards.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "door/test_port.h"
#include "platform/files.h"
#include "records/player.h"
#include "tests/temp_game_dir.h"

class NewsMailDir : public ::testing::Test {
 protected:
  void SetUp() override {
    FreshPort("");
    player = BlankPlayer();
  }
  void TearDown() override { UninstallPortForTest(); }
  // A new visit on the memory port with these keys typed ahead.
  void FreshPort(const std::string& keys) {
    port_ = MemoryPort();
    InstallPortForTest(&port_);
    port_.input = keys;
  }
  static std::string Read(const std::string& name) {
    std::string bytes;
    ReadWholeFile(name, bytes);
    return bytes;
  }
  // What the caller reads: ANSI sequences and control bytes removed but
  // for the line feeds.
  std::string Shown() const {
    std::string sent = port_.Sent(), out;
    for (size_t i = 0; i < sent.size(); ++i) {
      if (sent[i] == '\x1B' && i + 1 < sent.size() && sent[i + 1] == '[') {
        i += 2;
        while (i < sent.size() && !(sent[i] >= 0x40 && sent[i] <= 0x7E)) ++i;
      } else if (sent[i] == '\n' || static_cast<unsigned char>(sent[i]) >= 0x20) {
        out += sent[i];
      }
    }
    return out;
  }

  TempGameDir game_dir_{TempGameDir::kEnter, "community"};
  MemoryPort port_;
};
