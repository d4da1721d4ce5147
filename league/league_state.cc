// The league's state as the game screens ask for it.
#include "league/league_state.h"

bool LeagueActive() { return false; }

std::string LeagueBoardName() { return ""; }

std::vector<LeagueVirus> LeagueRanking() { return {}; }

std::vector<std::string> LeagueNewsLines() { return {}; }

LeagueMailResult QueueLeagueMail(const std::string&, const std::string&,
                                 const std::string&, const std::vector<std::string>&) {
  return LeagueMailResult::NoLeague;
}

bool SplitLeagueAddress(const std::string& text, std::string* name, std::string* board) {
  const std::string::size_type at = text.rfind('@');
  if (at == std::string::npos || at == 0 || at + 1 == text.size()) return false;
  if (name) *name = text.substr(0, at);
  if (board) *board = text.substr(at + 1);
  return true;
}
