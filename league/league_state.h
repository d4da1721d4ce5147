// The league as the rest of the game sees it: whether this board plays in a
// league, every board's viruses ranked together, the other boards' news
// headlines, and mail queued for a virus on another board.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct LeagueVirus {
  std::string name;      // virus name as stored (pipe colour codes allowed, filtered)
  std::string board;     // board name from league.toml / the packet
  int32_t max_size = 0;
  int level = 0;
  bool dead = false;
  bool operator==(const LeagueVirus&) const = default;
};

// league.toml in the current (game) directory exists and reads cleanly.
bool LeagueActive();

// This board's own name ("" without a league).
std::string LeagueBoardName();

// Every board's viruses in use: this board's own read from scores.dat now,
// the others' as of their last packet (boards silent for more than 15 days
// left out); biggest max_size first.
std::vector<LeagueVirus> LeagueRanking();

// The other boards' news headlines, each already
// "[Board B] Bravo made it to level 3 today!", oldest first, as the news
// screen shows them (bounded: newest N kept).
std::vector<std::string> LeagueNewsLines();

enum class LeagueMailResult { Queued, NoLeague, UnknownBoard, Refused };

// Queues a mail for `to_name` on board `to_board` (case-insensitive board
// match against boards heard from / links) for the next export.
// `from_virus` is the local sender's virus name. Lines are the mail's text
// lines as the editor gives them.
LeagueMailResult QueueLeagueMail(const std::string& from_virus, const std::string& to_name,
                                 const std::string& to_board,
                                 const std::vector<std::string>& lines);

// Splits "NAME@BOARD" at its last '@' (false when there is none or either
// side is empty).
bool SplitLeagueAddress(const std::string& text, std::string* name, std::string* board);
