// The league's state as the game screens ask for it: read from league.toml,
// scores.dat and league.dat each time, so every node sees the newest toss.
#include "league/league_state.h"

#include <algorithm>

#include "door/door.h"
#include "door/sysop_log.h"
#include "league/league_exchange.h"
#include "league/league_store.h"
#include "platform/files.h"
#include "records/names.h"

namespace {

constexpr size_t kMaxLeagueNewsLines = 60;
constexpr char kLeagueMailTopic[] = "League mail";

// league.toml read cleanly, or false. A bad file is told once per run in
// the sysop log; the game then plays on without a league.
bool ReadConfig(LeagueConfig* config) {
  // Static, so a bad file is logged once however many screens ask; the league functions below each
  // read the file again through here.
  static bool told = false;
  bool found = false;
  std::string error;
  if (LoadLeagueConfig(config, &found, &error)) return true;
  // With found false this stays silent, since having no league.toml is the normal case of a board
  // on its own.
  if (found && !told) {
    told = true;
    LogEvent("league: league.toml: " + LogSafeText(error) + " (no league)");
  }
  return false;
}

// The other boards heard from recently enough to count.
std::vector<LeagueBoard> LiveBoards() {
  LeagueState state;
  // An unreadable league.dat counts as no other boards heard from: the ranking then holds this
  // board's viruses alone and the news is empty.
  if (!LoadLeagueState(&state, nullptr)) return {};
  int32_t today = TodayNumber();
  std::vector<LeagueBoard> live;
  for (LeagueBoard& b : state.boards)
    if (!BoardSilent(b, today)) live.push_back(std::move(b));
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
  for (const LeagueBoard& b : LiveBoards())
    for (LeagueVirus v : b.viruses) {
      v.board = b.name;
      ranking.push_back(std::move(v));
    }
  // The sort is stable, so viruses of equal max_size keep the order they were added in: this
  // board's own first, then the others' in league.dat order.
  std::stable_sort(ranking.begin(), ranking.end(), [](const LeagueVirus& a, const LeagueVirus& b) {
    return a.max_size > b.max_size;
  });
  return ranking;
}

std::vector<std::string> LeagueNewsLines() {
  LeagueConfig config;
  if (!ReadConfig(&config)) return {};
  std::vector<std::string> lines;
  for (const LeagueBoard& b : LiveBoards())
    for (const std::string& headline : b.headlines) lines.push_back("[" + b.name + "] " + headline);
  // Lines stand board by board and are cut from the front: with 75 of them the first 15 go and the
  // last 60 stay.
  if (lines.size() > kMaxLeagueNewsLines)
    lines.erase(lines.begin(), lines.end() - kMaxLeagueNewsLines);
  return lines;
}

LeagueMailResult QueueLeagueMail(const std::string& from_virus, const std::string& to_name,
                                 const std::string& to_board,
                                 const std::vector<std::string>& lines) {
  LeagueConfig config;
  if (!ReadConfig(&config)) return LeagueMailResult::NoLeague;
  // Held from the loads to the save. Without it two nodes could read the same queue, and the later
  // save would drop the mail the other had just added.
  FileLock lock(kLeagueStateFile);
  LeagueState state;
  std::vector<QueuedMail> queue;
  // Both files must load before anything is written, so a damaged queue is never replaced by one
  // holding just this mail.
  if (!LoadLeagueState(&state, nullptr) || !LoadLeagueQueue(&queue, nullptr))
    return LeagueMailResult::Refused;
  // The pointer leads into config.links, so config has to outlive its use below.
  const LeagueLink* link = LinkForBoard(config, state, to_board);
  if (!link) return LeagueMailResult::UnknownBoard;

  LeagueMail mail;
  mail.kind = LeagueMailKind::kFromVirus;
  mail.from_name = StripCodes(from_virus);
  mail.to_name = CleanLeagueText(to_name, kMaxMailNameLength);
  mail.topic = kLeagueMailTopic;
  // The first empty line ends a mail, as in mail.dat.
  for (const std::string& line : lines) {
    std::string clean = CleanLeagueText(line, kMaxMailLineLength);
    // Lines past kMaxMailLines are dropped without refusing the mail. A line that becomes empty
    // only by cleaning ends the text too.
    if (clean.empty() || mail.lines.size() == kMaxMailLines) break;
    mail.lines.push_back(clean);
  }
  // The second StripCodes must change nothing: taking a code out can join the text around it into
  // a new one, and such a name is refused.
  if (JudgeNameText(mail.from_name) != NameVerdict::kAccepted ||
      StripCodes(mail.from_name) != mail.from_name || mail.to_name.empty() ||
      mail.lines.empty() || queue.size() >= kMaxQueuedMails)
    return LeagueMailResult::Refused;
  queue.push_back({link->address, 0, std::move(mail)});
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
