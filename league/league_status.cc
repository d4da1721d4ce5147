/*
 * Builds two views of the league: a plain-text status for the sysop and pipe-coded lines for the
 * bulletin. The status loads league.dat and leagueq.dat afresh, lists the configured links
 * together with the boards known only from packets, and gathers route, silence, queue and outbound
 * folder into one block per board. The bulletin half lays out a ranking and news handed to it,
 * which UpdateLeagueBulletins fetches and passes on with the finished lines.
 */
#include "league/league_status.h"

#include <algorithm>
#include <cstdio>

#include "door/door.h"
#include "league/exchange_steps.h"
#include "league/outbound.h"
#include "league/league_store.h"
#include "platform/files.h"
#include "records/bulletins.h"

namespace {

// The buffer fits the widest text the field types allow, 65535-255-255: 13 characters and the
// terminator.
std::string DateText(int32_t day_number) {
  uint16_t year = 0;
  uint8_t month = 0, day = 0;
  DateOfDayNumber(day_number, &year, &month, &day);
  char text[16];
  std::snprintf(text, sizeof text, "%04u-%02u-%02u", year, month, day);
  return text;
}

std::string Count(size_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

// The order of the tests matters: no readable file means free, a stale file is told with its
// reason before an owner is looked for, and a process is named only when BusyOwner gives a
// positive number.
std::string BusyText(const LeagueConfig& config, const FtnAddress& address) {
  const std::string busy = JoinPath(OutboundFor(config, address), BusyFileName(address));
  std::string text;
  if (!ReadFileHead(busy, 64, text)) return "free";
  std::string stale = StaleBusyReason(busy, config.busy_age);
  if (!stale.empty()) return "stale (" + stale + "; the next export removes it)";
  long pid = BusyOwner(text);
  return pid > 0 ? "held by process " + std::to_string(pid) + " (a session)" : "held (a session)";
}

}  // namespace

std::string LeagueStatusText(const LeagueConfig& config) {
  LeagueState state;
  std::vector<QueuedMail> queue;
  std::string error;
  std::string text = config.board + " (" + FtnAddressText(config.address) + ")" +
                     (config.hub ? ", the league's hub" : "") + "\n";
  // The state is tried first, so its error is the one shown when both files fail. A missing file
  // loads as empty and does not end the report.
  if (!LoadLeagueState(&state, &error) || !LoadLeagueQueue(&queue, &error))
    return text + "  " + error + "\n";
  text += "  last packet sent " + SequenceText(state.last_sequence_sent) + "; " +
          Count(state.pending.size(), "mail waits", "mails wait") + " for room in mail.dat\n";
  // Links come first in their configured order, even those never heard from; a board that is also
  // a link is not listed twice.
  std::vector<FtnAddress> listed;
  for (const LeagueLink& l : config.links) listed.push_back(l.address);
  for (const LeagueBoard& b : state.boards)
    if (std::find(listed.begin(), listed.end(), b.address) == listed.end()) listed.push_back(b.address);
  const int32_t today = TodayNumber();
  for (const FtnAddress& address : listed) {
    const LeagueLink* link = FindLink(config, address);
    const LeagueBoard* board = FindBoard(state, address);
    const LeagueLink* route = RouteTo(config, state, address);
    text += "\n" + BoardNameAt(config, state, address) + " (" + FtnAddressText(address) + "), ";
    // RouteTo gives a direct link back as its own route, so the link must be tested first or it
    // would read as reached through a hub.
    if (link)
      text += std::string(link->hub ? "our hub" : "a link") +
              (link->secret.empty() ? ", unauthenticated" : ", signed packets");
    else if (route)
      text += "through the hub " + FtnAddressText(route->address);
    else
      text += "no longer reached";
    text += "\n";
    // The date is the packet's own, while the silence counts from its arrival: dated the 1st and
    // received on the 3rd, it is 2 days silent on the 5th.
    if (board && board->last_sequence != 0) {
      text += "  last packet " + SequenceText(board->last_sequence) + " of " +
              DateText(board->sent_day) + ", silent " + Count(today - board->heard_day, "day", "days");
      if (BoardSilent(*board, today)) text += " (out of the ranking)";
      text += "\n";
    } else {
      text += "  nothing heard yet\n";
    }
    size_t queued = 0, set_aside = 0, waiting = 0;
    for (const QueuedMail& q : queue)
      queued += q.link == address && (q.mail.destination.zone == 0 || q.mail.destination == address);
    for (const SetAsidePacket& s : state.set_aside) set_aside += s.from == address;
    // Our packets lie in the outbound of a link, so a board behind a hub keeps 0 here.
    if (link) {
      const std::string prefix = PacketFilePrefix(config.address, address);
      for (const std::string& name : FilesIn(OutboundFor(config, address)))
        waiting += PacketNameSequence(name, prefix).has_value();
    }
    text += "  " + Count(queued, "mail", "mails") + " queued, " +
            Count(waiting, "packet", "packets") + " waiting in the outbound, " +
            Count(set_aside, "packet", "packets") + " set aside\n";
    if (link) text += "  .bsy: " + BusyText(config, address) + "\n";
  }
  return text;
}

// Places are numbered in the order the ranking is given; nothing is sorted here.
std::vector<std::string> LeagueBulletinLines(const std::vector<LeagueVirus>& ranking,
                                             const std::vector<std::string>& news) {
  std::vector<std::string> lines = {"|15The league of boards|07: |11" +
                                        std::to_string(ranking.size()) + "|07 virii", ""};
  int place = 0;
  for (const LeagueVirus& v : ranking) {
    char number[16];
    // Up to place 9999 this takes six columns, the same as the indent of a second line, so the
    // details then start under the name.
    std::snprintf(number, sizeof number, "%4d. ", ++place);
    std::string name = StripCodes(v.name);
    std::string rest = "|07of |11" + v.board + "|07, |15" + IntToStr(v.max_size) +
                       "|07 bytes, level " + IntToStr(v.level) + (v.dead ? ", |04dead" : ", |02alive");
    std::string one = std::string("|15") + number + "|14" + name + " " + rest;
    // Only visible columns count. With "of Board B, 500 bytes, level 3, alive" (37 columns), the
    // number's 6 and one space, a name of up to 35 columns stays on one line.
    if (static_cast<int>(StripCodes(one).size()) <= 79) {
      lines.push_back(one);
    } else {
      lines.push_back(std::string("|15") + number + "|14" + name);
      lines.push_back("      " + rest);
    }
  }
  if (ranking.empty()) lines.push_back("|07      (no viruses in the league yet)");
  if (!news.empty()) {
    lines.push_back("");
    lines.push_back("|15League news");
    for (const std::string& line : news) lines.push_back("|07" + line);
  }
  return lines;
}

// LeagueToss calls this after its last save of league.dat, when the toss changed something.
void UpdateLeagueBulletins() {
  if (!LeagueActive()) return;
  UpdateBulletin("league", "League of boards", LeagueBulletinLines(LeagueRanking(), LeagueNewsLines()));
}
