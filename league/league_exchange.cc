#include "league/league_exchange.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "community/mail.h"
#include "community/news.h"
#include "door/door.h"
#include "door/game_text.h"
#include "door/sysop_log.h"
#include "league/exchange_steps.h"
#include "league/outbound.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "records/names.h"
#include "records/score_file.h"

namespace {

bool EndsWith(std::string_view text, std::string_view end) {
  return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

bool Contains(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

}  // namespace

void LeagueNote(std::vector<std::string>* report, const std::string& line) {
  if (report) report->push_back(line);
  LogEvent("league: " + LogSafeText(line));
}

std::string SequenceText(uint32_t sequence) {
  char text[16];
  std::snprintf(text, sizeof text, "%08x", sequence);
  return text;
}

std::string JoinPath(const std::string& directory, const std::string& name) {
  return (std::filesystem::path(directory) / name).string();
}

std::string AbsolutePath(const std::string& path) {
  std::error_code ec;
  std::filesystem::path absolute = std::filesystem::absolute(path, ec);
  return ec ? path : absolute.lexically_normal().string();
}

bool LoadStateAndQueue(const std::string& command, LeagueState* state,
                       std::vector<QueuedMail>* queue, std::vector<std::string>* report) {
  std::string error;
  if (LoadLeagueState(state, &error) && LoadLeagueQueue(queue, &error)) return true;
  LeagueNote(report, command + ": " + error);
  return false;
}

std::vector<bool> DeliverPending(LeagueState* state, size_t maybe_stored,
                                 std::vector<std::string>* report) {
  std::vector<MailRecord> records;
  std::vector<bool> maybe;
  for (size_t i = 0; i < state->pending.size(); ++i) {
    const PendingMail& m = state->pending[i];
    MailRecord record = BlankMail();
    record.recipient.Set(m.recipient);
    record.sender.Set(m.sender);
    record.topic.Set(m.topic);
    for (size_t k = 0; k < m.lines.size() && k < kMaxMailLines; ++k)
      record.text_lines[k].Set(m.lines[k]);
    records.push_back(record);
    maybe.push_back(i < maybe_stored);
  }
  std::vector<int64_t> slots = StoreMails(records, maybe);
  std::vector<bool> stored(slots.size());
  std::vector<PendingMail> left;
  for (size_t i = 0; i < slots.size(); ++i) {
    stored[i] = slots[i] >= 0;
    if (!stored[i]) left.push_back(std::move(state->pending[i]));
  }
  if (!left.empty())
    LeagueNote(report, "mail.dat is full: " + std::to_string(left.size()) +
                           " league mails wait in league.dat for the next toss");
  state->pending = std::move(left);
  return stored;
}

LeagueMail ReturnNotice(const LeagueMail& mail, const std::string& reason) {
  LeagueMail notice;
  notice.kind = LeagueMailKind::kNotice;
  notice.to_name = mail.from_name;
  notice.topic = "Mail returned";
  // The reason is on the second line only: with the longest names (50 and
  // 30) each line stays within 79 columns of the mail reader.
  notice.lines = {CleanLeagueText("Your mail to " + mail.to_name + " came back:", kMaxMailLineLength),
                  CleanLeagueText(reason, kMaxMailLineLength)};
  return notice;
}

std::string BoardNameAt(const LeagueConfig& config, LeagueState& state, const FtnAddress& address) {
  if (const LeagueLink* link = FindLink(config, address); link && !link->name.empty())
    return link->name;
  if (const LeagueBoard* board = FindBoard(state, address)) return board->name;
  return FtnAddressText(address);
}

std::vector<LeagueVirus> OwnViruses(const std::string& board) {
  ScoreImage image;
  LoadScoreImage(image);
  std::vector<LeagueVirus> viruses;
  for (int slot = 1; slot <= kPlayerSlots; ++slot) {
    if (!SlotInUse(image, slot)) continue;
    const Player& p = image[slot];
    // A name the game would refuse (a damaged record) would make the
    // whole packet bad on the other side: such a virus is not sent.
    std::string name = p.virus_name.Get();
    if (JudgeNameText(name) != NameVerdict::kAccepted) continue;
    viruses.push_back({name, board, std::max<int32_t>(p.max_size, 0),
                       std::min<int>(p.stealth_level, 12), p.dead != 0});
  }
  return viruses;
}

std::vector<std::string> HeadlinesOfNews(std::string_view news_text) {
  std::vector<std::string> headlines;
  bool after_announcement = false;
  for (const std::string& line : SplitTextLines(news_text)) {
    std::string plain = StripCodes(line);
    // An announcement's own line is the caller's free text: it could read
    // like any headline, so the line after "NAME says:" is never one.
    if (after_announcement) {
      after_announcement = false;
      continue;
    }
    if (EndsWith(plain, " says:")) {
      after_announcement = true;
      continue;
    }
    bool wanted = (Contains(plain, " made it to level ") && EndsWith(plain, " today!")) ||
                  EndsWith(plain, " crawled out of the pond today!") ||
                  (Contains(plain, " was killed ") && Contains(plain, " today.")) ||
                  Contains(plain, " mutated today!") ||
                  EndsWith(plain, "'s bitch slave today!");
    if (!wanted) continue;
    std::string clean = CleanLeagueText(line, kMaxHeadlineLength);
    if (!clean.empty()) headlines.push_back(clean);
  }
  return headlines;
}

std::vector<std::string> OwnHeadlines() {
  std::vector<std::string> headlines;
  for (const char* file : {kOldNewsFile, kNewsFile}) {
    std::string text;
    if (!ReadGameText(file, text)) continue;
    for (std::string& line : HeadlinesOfNews(text)) headlines.push_back(std::move(line));
  }
  if (headlines.size() > kMaxPacketHeadlines)
    headlines.erase(headlines.begin(), headlines.end() - kMaxPacketHeadlines);
  return headlines;
}

int ForgetSilentBoards(LeagueState* state, int32_t today, std::vector<std::string>* report) {
  int forgotten = 0;
  for (LeagueBoard& b : state->boards) {
    if (!BoardSilent(b, today) || (b.viruses.empty() && b.headlines.empty())) continue;
    LeagueNote(report, "daily pass: " + b.name + " (" + FtnAddressText(b.address) + ") leaves the "
                       "ranking: silent for " + std::to_string(today - b.heard_day) + " days");
    b.viruses.clear();
    b.headlines.clear();
    ++forgotten;
  }
  return forgotten;
}

std::string LeagueTopText(const std::vector<LeagueVirus>& ranking) {
  // 79 columns at most, for an 80-column console. Board names (up to 30)
  // show whole: past 20 the board column grows to the longest one and the
  // name column (names run to 50) gives up the room; a name past its
  // column is cut there. Places past 999 widen the place column, and the
  // name column gives up that room too.
  int board_column = 20;
  for (const LeagueVirus& v : ranking)
    board_column = std::max(board_column, static_cast<int>(std::min(v.board.size(),
                                                                    kMaxBoardNameLength)));
  const int place_column =
      std::max(3, static_cast<int>(std::to_string(ranking.size()).size()));
  int name_column = 47 - board_column - (place_column - 3);
  std::string text;
  char line[256];
  std::snprintf(line, sizeof line, "%*s  %-*s %-*s %11s %5s  %s\n", place_column + 1, "",
                name_column, "Virus", board_column, "Board", "Size", "Level", "State");
  text += line;
  int place = 0;
  for (const LeagueVirus& v : ranking) {
    std::string place_text = std::to_string(++place) + ".";
    place_text.insert(0, place_column + 1 - place_text.size(), ' ');
    std::snprintf(line, sizeof line, "%s  %-*.*s %-*.*s %11ld %5d  %s\n", place_text.c_str(),
                  name_column, name_column, StripCodes(v.name).c_str(), board_column,
                  board_column, v.board.c_str(), static_cast<long>(v.max_size), v.level,
                  v.dead ? "dead" : "alive");
    text += line;
  }
  if (ranking.empty()) text += "      (no viruses in the league yet)\n";
  return text;
}

void LeagueDailyPass() {
  LeagueConfig config;
  bool found = false;
  std::string error;
  if (!LoadLeagueConfig(&config, &found, &error)) {
    if (found) LogEvent("league: league.toml: " + LogSafeText(error) + " (no league today)");
    return;
  }
  LeagueToss(config, nullptr);
  {
    FileLock lock(kLeagueStateFile);
    LeagueState state;
    if (LoadLeagueState(&state, &error) && ForgetSilentBoards(&state, TodayNumber(), nullptr) > 0)
      SaveLeagueState(state);
  }
  LeagueExport(config, nullptr);
}

bool league_pass_detached = true;

void StartLeagueDailyPass() {
  // No league, nothing to start (most boards).
  if (FileSize(kLeagueConfigFile) < 0) return;
  if (!league_pass_detached) {
    LeagueDailyPass();
    return;
  }
  std::fflush(nullptr);
  pid_t child = ::fork();
  if (child < 0) {
    LeagueDailyPass();  // no process to spare: done here, as before
    return;
  }
  if (child > 0) {
    int status = 0;
    ::waitpid(child, &status, 0);
    return;
  }
  // The child forks again and ends, so the grandchild (init's now) leaves
  // no zombie behind. It lets go of the caller's line and terminal first.
  if (::fork() != 0) ::_exit(0);
  ::setsid();
  fatal_cleanup_hook = [] {};  // the terminal is the visit's, not this process's
  int null = ::open("/dev/null", O_RDWR);
  for (int fd = 0; fd < 3; ++fd) ::dup2(null, fd);
  for (int fd = 3; fd < 1024; ++fd)
    if (fd != null) ::close(fd);
  if (null > 2) ::close(null);
  LeagueDailyPass();
  ::_exit(0);
}
