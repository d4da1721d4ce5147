#include "league/league_screens.h"

#include "community/mail.h"
#include "community/news.h"
#include "door/door.h"
#include "league/league_config.h"
#include "league/league_store.h"
#include "records/player.h"
#include "records/ranking.h"

namespace {

// The text cut to at most `width` columns as WritePiped shows it, its
// codes kept.
std::string CutVisible(const std::string& text, int width) {
  if (ShownLineWidths(text).front() <= width) return text;
  return PadVisible(text, width);
}

}  // namespace

std::string LeagueEntryText(const LeagueVirus& virus) {
  std::string size_text = IntToStr(virus.max_size) + " ";
  // 30 visible: name, blank, mark and leader; blank, board; blank, size.
  int leader_width = 30 - 2 - kLeagueBoardColumn - static_cast<int>(size_text.size());
  std::string status = virus.dead ? "|04D" : "|02A";
  // The name's own colours end with it: the row's grey background comes
  // back for the mark, whatever background the name set.
  std::string name = CutVisible(virus.name, leader_width - 2);
  return PadVisibleDots("|00" + name + "|23 " + status + "|08", leader_width) + " |05" +
         PadVisible(StripCodes(virus.board), kLeagueBoardColumn) + "|08 " + size_text;
}

void ShowLeagueRankingOf(const std::vector<LeagueVirus>& ranking) {
  std::vector<std::string> entries;
  entries.reserve(ranking.size());
  for (const LeagueVirus& virus : ranking) entries.push_back(LeagueEntryText(virus));
  ShowTopPages(entries, "league virii", 0);
}

void ShowLeagueRanking() {
  if (!LeagueActive()) return;
  // This board's part of the ranking is read from scores.dat: the caller's
  // figures are stored first, as the top list does, so they show as they
  // stand now.
  StorePlayer();
  ShowLeagueRankingOf(LeagueRanking());
}

std::vector<std::string> LeagueNewsSection(const std::vector<std::string>& headlines) {
  if (headlines.empty()) return {};
  std::vector<std::string> lines{"|07League news:"};
  for (const std::string& headline : headlines) lines.push_back("|13" + headline);
  lines.emplace_back();
  return lines;
}

bool IsLeagueAddress(const std::string& name) {
  std::string virus, board;
  if (!SplitLeagueAddress(name, &virus, &board) || !LeagueActive()) return false;
  // NAME@THIS-BOARD is no other board's virus: it is a local name that no
  // virus bears, and the caller hears so as for any other.
  return !SameBoardName(board, LeagueBoardName());
}

std::string LeagueMailResultText(LeagueMailResult result, const std::string& name,
                                 const std::string& board) {
  // Typed text goes on the screen without its codes.
  std::string shown_name = StripCodes(name), shown_board = StripCodes(board);
  switch (result) {
    case LeagueMailResult::Queued:
      return "|13Mail for |15" + shown_name + "|13 queued for the board |15" + shown_board +
             "|13; it leaves with the next league mail.";
    case LeagueMailResult::UnknownBoard:
      return "|12No board called " + shown_board + " plays in this league; the mail was not sent.";
    case LeagueMailResult::NoLeague:
      return "|12This board plays in no league now; the mail was not sent.";
    case LeagueMailResult::Refused:
      break;
  }
  return "|12The league could not take this mail; it was not sent.";
}

std::string LeagueAddressRefusal(const std::string& name) {
  std::string virus, board;
  if (!SplitLeagueAddress(name, &virus, &board)) return "";
  LeagueConfig config;
  bool found = false;
  std::string error;
  if (!LoadLeagueConfig(&config, &found, &error))
    return LeagueMailResultText(LeagueMailResult::NoLeague, virus, board);
  // A league.dat that cannot be read is the queue's to refuse, with its
  // own reason; only a board the league surely does not know is told here.
  LeagueState state;
  if (!LoadLeagueState(&state, &error)) return "";
  if (LinkForBoard(config, state, board)) return "";
  return LeagueMailResultText(LeagueMailResult::UnknownBoard, virus, board);
}

std::string SendLeagueMail(const std::string& from_virus, const std::string& to,
                           const std::vector<std::string>& lines) {
  std::string name, board;
  if (!SplitLeagueAddress(to, &name, &board))
    return LeagueMailResultText(LeagueMailResult::Refused, to, "");
  return LeagueMailResultText(QueueLeagueMail(from_virus, name, board, lines), name, board);
}

namespace {

std::vector<std::string> LeagueNewsForTheNewsScreen() {
  if (!LeagueActive()) return {};
  return LeagueNewsSection(LeagueNewsLines());
}

}  // namespace

void InstallLeagueHooks() {
  further_news_hook = LeagueNewsForTheNewsScreen;
  remote_mail.is_remote = IsLeagueAddress;
  remote_mail.refusal = LeagueAddressRefusal;
  remote_mail.send = SendLeagueMail;
}
