// The league's costs on a board of 100 links:
//   - an export with 1,000 queued mails writes within 3 times the bytes of
//     the packets it makes (league.dat and leagueq.dat once a run, not
//     once a link): counter written_per_packet_byte, goal <= 3;
//   - a toss into a full mail.dat reads mail.dat at most once: counter
//     mail_dat_reads (the bytes the toss reads over mail.dat's size; the
//     packet and league.dat add a little), goal about 1;
//   - the first visit of a day waits no longer with a 100-link league than
//     without one (the league's part runs beside the visit): compare
//     BM_FirstVisitOfADay/0 and /100.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "community/mail.h"
#include "door/test_port.h"
#include "league/league_config.h"
#include "league/league_exchange.h"
#include "league/league_store.h"
#include "league/outbound.h"
#include "league/packet.h"
#include "platform/files.h"
#include "records/game.h"
#include "records/player.h"
#include "records/score_file.h"
#include "records/score_store.h"
#include "shell/maintenance.h"
#include "tests/temp_game_dir.h"

namespace {

uint64_t bytes_written = 0;
ssize_t CountingWrite(int fd, const void* data, size_t size) {
  ssize_t n = ::write(fd, data, size);
  if (n > 0) bytes_written += static_cast<uint64_t>(n);
  return n;
}

std::string LeagueToml(int links) {
  std::string text = "board = \"Board A\"\naddress = \"2:100/1\"\noutbound = \"out\"\ninbound = \"in\"\n";
  for (int i = 0; i < links; ++i)
    text += "[[link]]\naddress = \"2:101/" + std::to_string(i + 1) + "\"\nname = \"Board " +
            std::to_string(i + 1) + "\"\n";
  return text;
}

void ThirtyViruses() {
  ScoreImage image = BlankScoreImage();
  for (int slot = 1; slot <= 30; ++slot) {
    Player& p = image[slot];
    p.slot_free = 0;
    p.handle.Set("P" + std::to_string(slot));
    p.virus_name.Set("Virus number " + std::to_string(slot));
    p.max_size = p.size = 100000 - slot * 100;
    p.stealth_level = 3;
    p.last_day = 22;
    p.last_month = 12;
    p.last_year = 2026;
  }
  WriteScoreImage(image);
}

// A board of 100 links and 30 viruses in the current directory; its
// league.toml as the game reads it.
LeagueConfig HundredLinkBoard() {
  ReplaceFile(kLeagueConfigFile, LeagueToml(100));
  LeagueConfig config;
  bool found = false;
  LoadLeagueConfig(&config, &found, nullptr);
  ThirtyViruses();
  return config;
}

std::vector<QueuedMail> ThousandMails() {
  std::vector<QueuedMail> queue;
  for (int i = 0; i < 1000; ++i) {
    QueuedMail q;
    q.link = {2, 101, static_cast<uint16_t>(i % 100 + 1)};
    q.mail.to_name = "Somebody";
    q.mail.from_name = "Virus number 1";
    q.mail.topic = "League mail";
    q.mail.lines.assign(5, "A line of a mail between boards, of an ordinary length.");
    queue.push_back(q);
  }
  return queue;
}

void BM_Export100Links1000Mails(benchmark::State& state) {
  TempGameDir dir(TempGameDir::kEnter, "bench");
  LeagueConfig config = HundredLinkBoard();
  uint64_t written = 0, packets = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::filesystem::remove_all("out");
    std::filesystem::create_directories("out");
    std::remove(kLeagueStateFile);
    SaveLeagueQueue(ThousandMails());
    bytes_written = 0;
    auto system_write = file_write_hook;
    file_write_hook = CountingWrite;
    state.ResumeTiming();
    LeagueExport(config, nullptr);
    state.PauseTiming();
    file_write_hook = system_write;
    written += bytes_written;
    for (const std::string& name : FilesIn("out"))
      if (LooksLikePacketName(name)) packets += static_cast<uint64_t>(FileSize("out/" + name));
    state.ResumeTiming();
  }
  state.counters["written_per_packet_byte"] =
      packets ? static_cast<double>(written) / static_cast<double>(packets) : 0;
}
BENCHMARK(BM_Export100Links1000Mails)->Unit(benchmark::kMillisecond);

void BM_TossIntoAFullMailFile(benchmark::State& state) {
  TempGameDir dir(TempGameDir::kEnter, "bench");
  LeagueConfig config = HundredLinkBoard();
  std::filesystem::create_directories("in");
  ReplaceFile(kMailFile, "");
  truncate(kMailFile, kMailSlots * kMailRecordSize);  // every slot unread
  uint64_t read = 0;
  uint32_t sequence = 1000;
  for (auto _ : state) {
    state.PauseTiming();
    std::remove(kLeagueStateFile);
    LeaguePacket p;
    p.from = {2, 101, 1};
    p.to = {2, 100, 1};
    p.sequence = ++sequence;
    p.year = 2026;
    p.month = 12;
    p.day = 22;
    p.board = "Board 1";
    for (int i = 0; i < 50; ++i) {
      LeagueMail m;
      m.to_name = "Virus number " + std::to_string(i % 30 + 1);
      m.from_name = "Sender";
      m.topic = "League mail";
      m.lines = {"hello"};
      p.mails.push_back(m);
    }
    ReplaceFile("in/" + PacketFileName(p.from, p.to, p.sequence), EncodeLeaguePacket(p));
    uint64_t before = file_bytes_read;
    state.ResumeTiming();
    LeagueToss(config, nullptr);
    state.PauseTiming();
    read += file_bytes_read - before;
    state.ResumeTiming();
  }
  state.counters["mail_dat_reads"] =
      static_cast<double>(read) / static_cast<double>(state.iterations()) /
      static_cast<double>(kMailSlots * kMailRecordSize);
}
BENCHMARK(BM_TossIntoAFullMailFile)->Unit(benchmark::kMillisecond);

// What the first caller of a day waits for: the pass, from the stamp to
// the pause after its report.
void BM_FirstVisitOfADay(benchmark::State& state) {
  TempGameDir dir(TempGameDir::kEnter, "bench");
  if (state.range(0) > 0) {
    ReplaceFile(kLeagueConfigFile, LeagueToml(static_cast<int>(state.range(0))));
    std::filesystem::create_directories("in");
  }
  ThirtyViruses();
  MemoryPort port;
  InstallPortForTest(&port);
  today = {22, 12, 2026};
  for (auto _ : state) {
    state.PauseTiming();
    ReplaceFile(kMaintFile, "21\r\n12\r\n");
    SaveLeagueQueue(ThousandMails());
    port.input = " ";
    port.input_pos = 0;
    state.ResumeTiming();
    CheckMaintenance();
  }
  UninstallPortForTest();
  // Each pass started a league pass beside it; they take the league.dat
  // lock one after another. Taking it here lets the last ones finish
  // before the directory goes (a pass not begun yet finds it gone).
  FileLock lock(kLeagueStateFile);
}
// A few iterations: each leaves a 100-link league pass running beside it.
BENCHMARK(BM_FirstVisitOfADay)->Arg(0)->Arg(100)->Iterations(20)->Unit(benchmark::kMillisecond);

}  // namespace
