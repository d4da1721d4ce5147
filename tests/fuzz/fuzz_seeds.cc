// Builds the seed corpora of the fuzz targets at fuzz time, so none is a
// committed binary: the shipped data (data/ and the compiled game data) and
// files as the game writes them, made with the game's own encoders.
// Usage: fuzz_seeds OUT_DIR SOURCE_DIR GAMEDATA_DIR
// Writes OUT_DIR/<target>/<seed> for every target; the hand-made seeds of
// tests/fuzz/seeds/<target>/ are read from there by scripts/fuzz.sh itself.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "combat/riddle.h"
#include "combat/target.h"
#include "community/mail.h"
#include "community/news.h"
#include "community/slime.h"
#include "league/league_store.h"
#include "league/packet.h"
#include "records/le_fields.h"
#include "records/player.h"

namespace fs = std::filesystem;

namespace {

// Set by main from the first argument before any seeder runs; Seed reads it on each call, so a
// seeder run earlier would write relative to the current directory.
fs::path out_dir;

// Reads in binary through stream iterators, so line ends and control bytes arrive unchanged. A
// file that does not open gives an empty string, not an error.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The target's folder is made on demand. A second seed with the same target and name replaces the
// first, so names must differ within a target.
void Seed(const std::string& target, const std::string& name, const std::string& bytes) {
  fs::create_directories(out_dir / target);
  std::ofstream(out_dir / target / name, std::ios::binary) << bytes;
}

// Every file of a folder whose name ends in suffix, as seeds with a prefix.
void SeedFiles(const std::string& target, const fs::path& dir, const std::string& suffix,
               const std::string& prefix = "") {
  // A folder that is not there gives no seeds; without this test directory_iterator would throw
  // and end the run.
  if (!fs::is_directory(dir)) return;
  for (const fs::directory_entry& entry : fs::directory_iterator(dir)) {
    std::string name = entry.path().filename().string();
    // The length is tested first because name.size() - suffix.size() would wrap around for a
    // shorter name. The match is on the end only, so ".dat" also takes a riddles.dat in the same
    // folder.
    if (name.size() < suffix.size() || name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
      continue;
    // The tag is the prefix's first byte in decimal, which keeps one file seeded under several
    // prefixes from overwriting itself: instruct.doc becomes 152-instruct.doc for \x98 and
    // 87-instruct.doc for \x57. The cast keeps bytes from 80h up from printing as negative numbers
    // where char is signed.
    std::string tag = prefix.empty() ? "" : std::to_string(static_cast<unsigned char>(prefix[0])) + "-";
    Seed(target, tag + name, prefix + ReadFile(entry.path()));
  }
}

// Starts from BlankPlayer, so a field not set here keeps its blank value. The size is half the
// maximum (64 gives 32), and level also fills attacks_left and stealth_level.
Player SamplePlayer(const char* handle, const char* name, int32_t max_size, uint8_t level) {
  Player p = BlankPlayer();
  p.handle.Set(handle);
  p.virus_name.Set(name);
  p.gender = 'F';
  p.size = max_size / 2;
  p.max_size = max_size;
  p.files_infected = 12;
  p.pods = 300;
  p.last_day = 22;
  p.last_month = 12;
  p.last_year = 2026;
  p.battles_left = 7;
  p.attacks_left = level;
  p.stealth_level = level;
  p.charm = 4;
  return p;
}

void ScoresSeeds() {
  std::vector<Player> records(kPlayerRecords, BlankPlayer());
  // Marks all slots free first. The samples below replace whole records, so records 1 to 3 carry
  // BlankPlayer's slot_free instead of this 1.
  for (Player& p : records) p.slot_free = 1;
  records[1] = SamplePlayer("SYSOP", "|12Gr|14ey |10Goo", 4000, 5);
  records[2] = SamplePlayer("TESTER", "Blob", 64, 1);
  records[3] = SamplePlayer("ZED", "`!Worm`@", 900000, 12);
  records[3].dead = 1;
  std::string bytes = EncodeRecords(records, EncodePlayer);
  Seed("scores_fuzz", "full", bytes);
  // Four records, not three: record 0 stays blank and the sample players sit at 1 to 3.
  Seed("scores_fuzz", "three", bytes.substr(0, 4 * kPlayerRecordSize));
  // Cut 100 bytes past the second record, to give the reader a short last piece.
  Seed("scores_fuzz", "partial", bytes.substr(0, 2 * kPlayerRecordSize + 100));
}

void MailSeeds() {
  std::vector<MailRecord> mails(3, BlankMail());
  mails[0].recipient.Set("BLOB");
  mails[0].sender.Set("Grey Goo");
  mails[0].topic.Set("hello");
  mails[0].text_lines[0].Set("|10Welcome to the sewers.");
  mails[0].text_lines[1].Set("Mind the rats.");
  mails[1] = mails[0];
  // A read copy of the first message gives the slot search a record it can reuse; mail_fuzz
  // expects a slot inside the file to have this flag at 1.
  mails[1].read_flag = 1;
  mails[2].recipient.Set("WORM");
  // Fills all 15 text lines, the most that mail_fuzz lets a message count.
  for (int i = 0; i < 15; ++i) mails[2].text_lines[i].Set("line " + std::to_string(i));
  std::string bytes = EncodeRecords(mails, EncodeMail);
  Seed("mail_fuzz", "three", bytes);
  Seed("mail_fuzz", "partial", bytes.substr(0, kMailRecordSize + 700));
}

void NewsSeeds() {
  std::string news;
  for (const std::string& line : FreshNewsLines(3, GameDate{22, 12, 2026})) news += line + "\r\n";
  news += "|10Grey Goo|02 infected |14AUTOEXEC.BAT|02!\r\n\r\n";
  Seed("news_fuzz", "today", news);
}

// A packet with every part present (a mail of each address form); the
// first byte asks the target to keep the header as it is.
void LeagueSeeds() {
  LeaguePacket packet;
  packet.from = {2, 100, 1};
  packet.to = {2, 100, 2};
  packet.sequence = 7;
  packet.year = 2026;
  packet.month = 12;
  packet.day = 22;
  packet.board = "Board A";
  LeagueVirus virus;
  virus.name = "|12Grey Goo";
  virus.max_size = 4000;
  virus.level = 5;
  packet.viruses = {virus};
  packet.headlines = {"|10Grey Goo|02 infected |14AUTOEXEC.BAT|02!"};
  LeagueMail mail;
  mail.to_name = "BLOB";
  mail.from_name = "Grey Goo";
  mail.topic = "hello";
  mail.lines = {"Greetings from Board A.", "Mind the rats."};
  // A mail a hub passes on spells out its board of origin and its
  // destination; the first leaves them to the header.
  LeagueMail routed = mail;
  routed.origin = {2, 100, 3};
  routed.origin_board = "Board C";
  routed.destination = {2, 100, 4};
  packet.mails = {mail, routed};
  Seed("league_packet_fuzz", "packet", std::string(1, '\0') + EncodeLeaguePacket(packet));
  LeagueState state;
  state.last_sequence_sent = 9;
  // The stored board is built from the packet above, so both seeds agree on its address, name,
  // sequence 7, viruses and headlines.
  LeagueBoard board;
  board.address = packet.from;
  board.name = packet.board;
  board.last_sequence = packet.sequence;
  board.heard_day = DayNumber(2026, 12, 22);
  board.viruses = packet.viruses;
  board.headlines = packet.headlines;
  state.boards = {board};
  // The even first byte makes league_store_fuzz read the rest as league.dat. It is built with a
  // count because a plain "\0" literal would convert to an empty string and add no byte.
  Seed("league_store_fuzz", "league.dat", std::string(1, '\0') + EncodeLeagueState(state));
  std::vector<QueuedMail> queue(2);
  queue[0].link = packet.to;
  queue[0].mail = mail;
  queue[1] = queue[0];
  // The two queued mails differ only here, so the file holds one with in_packet at its default and
  // one with it set.
  queue[1].in_packet = 8;
  // The odd first byte picks the leagueq.dat reader.
  Seed("league_store_fuzz", "leagueq.dat", std::string(1, '\1') + EncodeLeagueQueue(queue));
  // No selector byte goes in front: league_config_fuzz parses its whole input as the file.
  Seed("league_config_fuzz", "league.toml",
       "board = \"Board A\"\naddress = \"2:100/1\"\noutbound = \"/var/spool/binkd/outbound\"\n"
       "inbound = \"/var/spool/binkd/inbound\"\n[[link]]\naddress = \"2:100/2\"\n"
       "name = \"Board B\"\n");
}

void SlimeSeeds() {
  std::string board = NewSlimeBoard();
  Seed("slime_fuzz", "new", board);
  board = SlimeBoardAfterPost(board, "Grey Goo", "|14", "Anyone seen my pods?");
  Seed("slime_fuzz", "posted", board);
}

void RecordSeeds() {
  // Three records make two targets, since level_fuzz counts only the whole records past record 0.
  std::vector<Target> targets(3);
  for (Target& t : targets) t = DecodeTarget("");
  targets[1].name.Set("AUTOEXEC.BAT");
  targets[1].defeat_line.Set("|10The batch file gives up.");
  targets[1].victory_line.Set("|12You are deleted.");
  targets[1].bytes = 120;
  targets[1].reward_bytes = 12;
  targets[2] = targets[1];
  // Same texts as record 1 but a negative size, so the codec also meets a signed value.
  targets[2].bytes = -5;
  Seed("level_fuzz", "made", EncodeRecords(targets, EncodeTarget));
  std::vector<Riddle> riddles(2);
  for (Riddle& r : riddles) r = DecodeRiddle("");
  riddles[1].question[0].Set("What has keys but opens no locks?");
  riddles[1].prompt_line.Set("Answer: ");
  riddles[1].answer.Set("KEYBOARD");
  Seed("riddles_fuzz", "made", EncodeRecords(riddles, EncodeRiddle));
}

// The hand-written byte streams of the decoders: keys, telnet commands.
void StreamSeeds() {
  using namespace std::string_literals;
  // The first byte picks the side and the character set.
  const std::vector<std::string> keys = {
      "\x01" "abc\r\n\x1b[A\x1b[B\x1bOC\x1b[3~\x7f\b"s,
      "\x03" "\xc3\xa9\xe2\x94\x80\x1b[12;40R\x1b[M !!\x1b[<0;1;2M"s,
      "\x00" "\x1bx\x1b[1;5D\x1b[200~paste\x1b[201~\x1b"s,
      "\x02" "\x1b[6~\x1b[5~\x1b[H\x1b[F\x1b[2~\r\x00q"s,
  };
  // The first bytes 1, 3, 0 and 2 cover the caller and the sysop, each without and with UTF-8.
  // Their upper bits are zero, so key_decoder_fuzz computes a read size of 1 for all four. The s
  // suffix on the literals keeps embedded zero bytes, which would otherwise end the string.
  for (size_t i = 0; i < keys.size(); ++i) Seed("key_decoder_fuzz", "keys" + std::to_string(i), keys[i]);
  const std::vector<std::string> telnet = {
      "\x05" "ab\xff\xff" "c\r\n\r\0d"s,
      "\x03" "\xff\xfb\x01\xff\xfd\x03\xff\xfa\x1f\x00\x50\x00\x19\xff\xf0x"s,
      "\x00" "\xff\xfa\x18\xff\xff\x01\xff\xf0\xff\xf1\xff"s,
  };
  for (size_t i = 0; i < telnet.size(); ++i) Seed("telnet_fuzz", "telnet" + std::to_string(i), telnet[i]);
  Seed("maint_fuzz", "stamp", "22\r\n12\r\n");
  Seed("maint_fuzz", "lf", "1\n1\n");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: fuzz_seeds OUT_DIR SOURCE_DIR GAMEDATA_DIR\n");
    return 2;
  }
  out_dir = argv[1];
  const fs::path source = fs::path(argv[2]) / "data";
  const fs::path gamedata = argv[3];

  ScoresSeeds();
  MailSeeds();
  SlimeSeeds();
  NewsSeeds();
  LeagueSeeds();
  RecordSeeds();
  StreamSeeds();
  SeedFiles("level_fuzz", gamedata, ".dat");
  SeedFiles("riddles_fuzz", gamedata, "riddles.dat");
  SeedFiles("laugh_fuzz", gamedata, "laugh.dat");
  // 98h is 80h + 18h: paged, with a page length of 24 and no UTF-8. The 57h below is 40h + 17h:
  // UTF-8, a page length of 23 and not paged.
  SeedFiles("display_file_fuzz", gamedata, "instruct.doc", "\x98");
  SeedFiles("display_file_fuzz", gamedata, "instruct.doc", "\x57");
  // local_ansi_fuzz takes this byte modulo 3: 0 gives the window of rows 1-25, and the 1 below
  // gives rows 1-24.
  SeedFiles("local_ansi_fuzz", gamedata, "instruct.doc", std::string(1, '\0'));
  SeedFiles("local_ansi_fuzz", gamedata, "instruct.doc", std::string(1, '\x01'));
  SeedFiles("pipe_codes_fuzz", gamedata, "zel-scr.1", "\x50");
  SeedFiles("pipe_codes_fuzz", source, "instruct.txt", "\x51");
  SeedFiles("text_section_fuzz", gamedata, "zel-scr.1", "TELLDEAD\n");
  SeedFiles("text_section_fuzz", gamedata, "zel-scr.1", "END\n");
  // The kinds of the data targets, by their first byte: level, riddles,
  // laugh, instructions, text sections.
  const char* const kinds[][2] = {
      {"\x00", ".toml"}, {"\x01", "riddles.toml"}, {"\x02", "laugh.toml"},
      {"\x03", "instruct.txt"}, {"\x04", ".1.txt"}};
  const char* const installed[][2] = {
      {"\x00", ".dat"}, {"\x01", "riddles.dat"}, {"\x02", "laugh.dat"},
      {"\x03", "instruct.doc"}, {"\x04", "zel-scr.1"}};
  // The explicit length of 1 keeps the \x00 selector, which read as a C string would be empty. The
  // ".toml" suffix also matches riddles.toml and laugh.toml, so those are seeded both as level
  // tables and as their own kind, told apart by the tags 0-, 1- and 2-.
  for (const auto& kind : kinds) SeedFiles("data_sources_fuzz", source, kind[1], std::string(kind[0], 1));
  for (const auto& kind : installed) SeedFiles("data_files_fuzz", gamedata, kind[1], std::string(kind[0], 1));
  return 0;
}
