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
  // 70 visible: name, blank, mark and leader; blank, board; blank, size.
  int leader_width =
      kLeagueEntryWidth - 2 - kLeagueBoardColumn - static_cast<int>(size_text.size());
  std::string status = virus.dead ? "|04D" : "|02A";
  // The name's own colours end with it: the row's grey background comes
  // back for the mark, whatever background the name set.
  std::string name = CutVisible(virus.name, leader_width - 2);
  return PadVisibleDots("|00" + name + "|23 " + status + "|08", leader_width) + " |05" +
         PadVisible(StripCodes(virus.board), kLeagueBoardColumn) + "|08 " + size_text;
}

namespace {

// 5014 as "5,014": a league's count can run to thousands.
std::string GroupedNumber(int number) {
  std::string digits = IntToStr(number);
  size_t first = digits.rfind('-') == 0 ? 1 : 0;  // a sign is never grouped
  std::string grouped = digits.substr(0, first);
  for (size_t at = first; at < digits.size(); ++at) {
    if (at > first && (digits.size() - at) % 3 == 0) grouped += ',';
    grouped += digits[at];
  }
  return grouped;
}

// 1st, 2nd, 3rd, 4th ... 11th, 12th, 13th ... 21st.
std::string OrdinalNumber(int number) {
  int tens = number % 100, units = number % 10;
  const char* suffix = "th";
  if (tens < 11 || tens > 13) {
    if (units == 1) suffix = "st";
    else if (units == 2) suffix = "nd";
    else if (units == 3) suffix = "rd";
  }
  return GroupedNumber(number) + suffix;
}

}  // namespace

std::string LeaguePlaceLine(int place, int count) {
  return "|05Your virus ranks |15" + OrdinalNumber(place) + "|05 of |15" + GroupedNumber(count);
}

std::string LeaguePlaceText(const std::vector<LeagueVirus>& ranking, const std::string& name,
                            const std::string& board) {
  for (size_t k = 0; k < ranking.size(); ++k)
    if (ranking[k].name == name && ranking[k].board == board)
      return LeaguePlaceLine(static_cast<int>(k) + 1, static_cast<int>(ranking.size()));
  return "";
}

void ShowLeagueRankingOf(const std::vector<LeagueVirus>& ranking, const std::string& place) {
  std::vector<std::string> entries;
  entries.reserve(ranking.size());
  for (const LeagueVirus& virus : ranking) entries.push_back(LeagueEntryText(virus));
  // A league can run to thousands of viruses: each page asks whether to
  // go on, so the caller can leave at any page.
  TopPagesOptions options;
  options.ask_more = true;
  options.first_page_note = place;
  options.wide = true;  // one box a page: room for whole board names
  ShowTopPages(entries, "league virii", 0, options);
}

void ShowLeagueRanking() {
  if (!LeagueActive()) return;
  // This board's part of the ranking is read from scores.dat: the caller's
  // figures are stored first, as the top list does, so they show as they
  // stand now.
  StorePlayer();
  std::vector<LeagueVirus> ranking = LeagueRanking();
  ShowLeagueRankingOf(ranking,
                      LeaguePlaceText(ranking, player.virus_name.Get(), LeagueBoardName()));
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
  // Typed text goes on the screen without its codes. A virus name (up to 50)
  // and a board name (up to 30) are kept on lines of their own, so that no
  // line passes 79 columns.
  std::string shown_name = StripCodes(name), shown_board = StripCodes(board);
  switch (result) {
    case LeagueMailResult::Queued:
      return "|13Mail queued for |15" + shown_name + "|CR|13on |15" + shown_board +
             "|13; it leaves with the next league mail.";
    case LeagueMailResult::UnknownBoard:
      return "|12No board called " + shown_board + " plays in this league;|CRthe mail was not sent.";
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
