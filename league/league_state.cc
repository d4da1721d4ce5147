// The league's state as the game screens ask for it: read from league.toml,
// scores.dat and league.dat each time, so every node sees the newest toss.
#include "league/league_state.h"

#include <algorithm>

#include <sys/stat.h>

#include "door/door.h"
#include "door/sysop_log.h"
#include "league/league_exchange.h"
#include "league/league_store.h"
#include "platform/files.h"
#include "records/names.h"

namespace {

constexpr size_t kMaxLeagueNewsLines = 60;
constexpr char kLeagueMailTopic[] = "League mail";

// What league.toml was when it was last read: it is parsed again only when
// it changes (another size, time or file), so a visit reads it once.
struct ConfigCache {
  bool valid = false;
  struct stat seen {};
  bool ok = false;
  LeagueConfig config;
};

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_ino == b.st_ino && a.st_dev == b.st_dev && a.st_size == b.st_size &&
         a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec &&
         a.st_ctim.tv_sec == b.st_ctim.tv_sec && a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

// league.toml read cleanly, or false. A bad file is told once per run in
// the sysop log; the game then plays on without a league.
bool ReadConfig(LeagueConfig* config) {
  static ConfigCache cache;
  static bool told = false;
  struct stat now {};
  if (::stat(kLeagueConfigFile, &now) != 0) {
    cache.valid = false;
    // Missing: no league. There but out of reach (a link loop, a folder
    // the door may not enter): read, so that the log tells why.
    if (errno == ENOENT) return false;
  } else if (cache.valid && SameFile(cache.seen, now)) {
    if (cache.ok) *config = cache.config;
    return cache.ok;
  }
  bool found = false;
  std::string error;
  cache.valid = true;
  cache.seen = now;
  cache.ok = LoadLeagueConfig(&cache.config, &found, &error);
  if (cache.ok) {
    *config = cache.config;
    return true;
  }
  if (found && !told) {
    told = true;
    LogEvent("league: league.toml: " + LogSafeText(error) + " (no league)");
  }
  return false;
}

// The other boards heard from recently enough to count, and still
// reachable (mail to a board dropped from league.toml is refused, and
// the board leaves the ranking with it).
std::vector<LeagueBoard> LiveBoards(const LeagueConfig& config) {
  LeagueState state;
  if (!LoadLeagueState(&state, nullptr)) return {};
  int32_t today = TodayNumber();
  std::vector<LeagueBoard> live;
  for (LeagueBoard& b : state.boards)
    if (!BoardSilent(b, today) && RouteTo(config, state, b.address)) live.push_back(b);
  return live;
}

}  // namespace

bool LeagueActive() {
  LeagueConfig config;
  return ReadConfig(&config);
}

std::string LeagueBoardName() {
  LeagueConfig config;
  return ReadConfig(&config) ? config.board : "";
}

std::vector<LeagueVirus> LeagueRanking() {
  LeagueConfig config;
  if (!ReadConfig(&config)) return {};
  std::vector<LeagueVirus> ranking = OwnViruses(config.board);
  for (const LeagueBoard& b : LiveBoards(config))
    for (LeagueVirus v : b.viruses) {
      v.board = b.name;
      ranking.push_back(std::move(v));
    }
  // Equal sizes by board, then by name, so every board ranks them in one
  // order whatever order their packets came in.
  std::stable_sort(ranking.begin(), ranking.end(), [](const LeagueVirus& a, const LeagueVirus& b) {
    if (a.max_size != b.max_size) return a.max_size > b.max_size;
    std::string board_a = UpperCase(a.board), board_b = UpperCase(b.board);
    if (board_a != board_b) return board_a < board_b;
    return UpperCase(StripCodes(a.name)) < UpperCase(StripCodes(b.name));
  });
  return ranking;
}

std::vector<std::string> LeagueNewsLines() {
  LeagueConfig config;
  if (!ReadConfig(&config)) return {};
  std::vector<std::string> lines;
  for (const LeagueBoard& b : LiveBoards(config))
    for (const std::string& headline : b.headlines) lines.push_back("[" + b.name + "] " + headline);
  if (lines.size() > kMaxLeagueNewsLines)
    lines.erase(lines.begin(), lines.end() - kMaxLeagueNewsLines);
  return lines;
}

LeagueMailResult QueueLeagueMail(const std::string& from_virus, const std::string& to_name,
                                 const std::string& to_board,
                                 const std::vector<std::string>& lines) {
  LeagueConfig config;
  if (!ReadConfig(&config)) return LeagueMailResult::NoLeague;
  FileLock lock(kLeagueStateFile);
  LeagueState state;
  std::vector<QueuedMail> queue;
  if (!LoadLeagueState(&state, nullptr) || !LoadLeagueQueue(&queue, nullptr))
    return LeagueMailResult::Refused;
  FtnAddress destination;
  const LeagueLink* link = nullptr;
  if (!RouteToBoard(config, state, to_board, &destination, &link))
    return LeagueMailResult::UnknownBoard;

  LeagueMail mail;
  mail.kind = LeagueMailKind::kFromVirus;
  mail.from_name = StripCodes(from_virus);
  mail.to_name = CleanLeagueText(to_name, kMaxMailNameLength);
  mail.topic = kLeagueMailTopic;
  // The first empty line ends a mail, as in mail.dat.
  for (const std::string& line : lines) {
    std::string clean = CleanLeagueText(line, kMaxMailLineLength);
    if (clean.empty() || mail.lines.size() == kMaxMailLines) break;
    mail.lines.push_back(clean);
  }
  if (JudgeNameText(mail.from_name) != NameVerdict::kAccepted ||
      StripCodes(mail.from_name) != mail.from_name || mail.to_name.empty() ||
      mail.lines.empty() || queue.size() >= kMaxQueuedMails)
    return LeagueMailResult::Refused;
  mail.destination = destination;
  queue.push_back({link->address, 0, std::move(mail), {}});
  SaveLeagueQueue(queue);
  return LeagueMailResult::Queued;
}

bool SplitLeagueAddress(const std::string& text, std::string* name, std::string* board) {
  const std::string::size_type at = text.rfind('@');
  // Splitting at the last '@' lets a virus name hold one: "A@B@C" gives name "A@B" and board "C".
  // On false the outputs are left untouched.
  if (at == std::string::npos || at == 0 || at + 1 == text.size()) return false;
  if (name) *name = text.substr(0, at);
  if (board) *board = text.substr(at + 1);
  return true;
}
