// A temporary game directory in a league: league.toml for "Board A" at
// 2:100/1 with one link, Board B at 2:100/2, its outbound and inbound
// inside the directory, and a local clock the test moves by days.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "league/league_config.h"
#include "league/league_exchange.h"
#include "league/league_store.h"
#include "league/outbound.h"
#include "league/packet.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "tests/records/game_dir_fixture.h"
#include "tests/league/packet_sample.h"

// An inline variable, so every source file that includes this header shares one counter; moving it
// moves the clock LeagueTestClock gives.
inline int league_clock_day = 0;  // days after 2026-12-22

inline LocalTime LeagueTestClock() {
  // Day arithmetic through the day number, so months roll over correctly.
  int32_t n = DayNumber(2026, 12, 22) + league_clock_day;
  // Turns the day number back into a date by trying each one from 2026 to 2029. A number not found
  // there, such as a day in 2030, gives the start date instead.
  for (int y = 2026; y < 2030; ++y)
    for (int m = 1; m <= 12; ++m)
      for (int d = 1; d <= 31; ++d)
        if (DayNumber(y, m, d) == n) return {y, m, d, 12, 0, 0, 0};
  return {2026, 12, 22, 12, 0, 0, 0};
}

class LeagueDir : public GameDirTest {
 public:
  void SetUp() override {
    GameDirTest::SetUp();
    league_clock_day = 0;
    clock_hook = LeagueTestClock;
    std::filesystem::create_directories("out");
    std::filesystem::create_directories("in");
    UseConfig("");
  }
  void TearDown() override {
    clock_hook = nullptr;
    GameDirTest::TearDown();
  }

  void WriteConfig(const std::string& link_name_line) {
    ReplaceFile(kLeagueConfigFile,
                "board = \"Board A\"\naddress = \"2:100/1\"\noutbound = \"out\"\ninbound = \"in\"\n"
                "[[link]]\naddress = \"2:100/2\"\n" + link_name_line);
  }
  // WriteConfig, then `config` as the game reads that league.toml.
  void UseConfig(const std::string& link_name_line) {
    WriteConfig(link_name_line);
    ParseLeagueConfig(ReadFile(kLeagueConfigFile), &config, nullptr);
  }
  static std::string ReadFile(const std::string& name) {
    std::string bytes;
    ReadWholeFile(name, bytes);
    return bytes;
  }
  // Our packets waiting in the outbound for Board B.
  static std::vector<std::string> Waiting() {
    std::vector<std::string> names;
    for (const std::string& name : FilesIn("out"))
      if (LooksLikePacketName(name)) names.push_back(name);
    return names;
  }
  static LeaguePacket ReadPacket(const std::string& path) {
    LeaguePacket packet;
    std::string error;
    EXPECT_TRUE(DecodeLeaguePacket(ReadFile(path), &packet, &error)) << error;
    return packet;
  }
  // A packet Board B sends us.
  static LeaguePacket FromBoardB(uint32_t sequence) {
    LeaguePacket p = PacketFrom({2, 100, 2}, {2, 100, 1}, sequence, "Board B");
    p.viruses = {{"|14Bravo", "", 9000, 4, false}, {"Echo", "", 30, 1, true}};
    p.headlines = {"|15Bravo |05made it to level 4 today|15!"};
    return p;
  }
  static LeagueMail MailTo(const std::string& to, const std::string& from,
                           LeagueMailKind kind = LeagueMailKind::kFromVirus) {
    LeagueMail m;
    m.kind = kind;
    m.to_name = to;
    m.from_name = kind == LeagueMailKind::kNotice ? "" : from;
    m.topic = "League mail";
    m.lines = {"Hi there", "from far away"};
    return m;
  }
  static void Deliver(const LeaguePacket& p, const std::string& name = "") {
    ReplaceFile("in/" + (name.empty() ? PacketFileName(p.from, p.to, p.sequence) : name),
                EncodeLeaguePacket(p));
  }
  std::vector<std::string> Toss() {
    std::vector<std::string> report;
    EXPECT_TRUE(LeagueToss(config, &report));
    return report;
  }
  std::vector<std::string> Export() {
    std::vector<std::string> report;
    EXPECT_TRUE(LeagueExport(config, &report));
    return report;
  }
  // An export where a link fails: zeldata league export exits non-zero.
  std::vector<std::string> ExportFailing() {
    std::vector<std::string> report;
    EXPECT_FALSE(LeagueExport(config, &report));
    return report;
  }
  static std::vector<QueuedMail> Queue() {
    std::vector<QueuedMail> queue;
    EXPECT_TRUE(LoadLeagueQueue(&queue, nullptr));
    return queue;
  }
  static LeagueState State() {
    LeagueState state;
    EXPECT_TRUE(LoadLeagueState(&state, nullptr));
    return state;
  }

  LeagueConfig config;
};
