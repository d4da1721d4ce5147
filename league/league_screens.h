// The league as a caller meets it: the ranking of every board's viruses
// (the main menu's O), the other boards' headlines on the news screen, and
// mail to a virus on another board ("NAME@BOARD"). Without a league none of
// it shows and the game is as it is on a board of its own.
#pragma once

#include <string>
#include <vector>

#include "league/league_config.h"
#include "league/league_state.h"
#include "records/ranking.h"

// The main menu's key for the league ranking. No menu of the game uses it,
// hidden keys included; the main menu offers it only with a league.
constexpr char kLeagueRankingKey = 'O';

// Width of a ranking entry (a row of the top list's wide box) and of its
// board column, which holds the longest board name whole.
constexpr int kLeagueEntryWidth = kWideTopBoxWidth - 9;
constexpr int kLeagueBoardColumn = static_cast<int>(kMaxBoardNameLength);

// One entry of the league ranking, 70 visible characters: the name (cut
// so that its mark always shows), a red D or a green A, a dark grey dotted
// leader, the board padded to its column, and the maximum size.
std::string LeagueEntryText(const LeagueVirus& virus);
// "Your virus ranks 312th of 5,014": under 39 visible characters, the
// room beside a pause, for any league below a million viruses.
std::string LeaguePlaceLine(int place, int count);
// That line for the caller's virus (this name on this board) in the
// ranking; "" when it is not ranked.
std::string LeaguePlaceText(const std::vector<LeagueVirus>& ranking, const std::string& name,
                            const std::string& board);
// The ranking in the top list's wide box, "league virii" in its title, 16
// entries a page, as many pages as the entries need. Each page but the last asks the More
// question (N leaves the ranking there); the last ends in the top list's
// pause. The place line, if any, stands beside the first page's pause.
void ShowLeagueRankingOf(const std::vector<LeagueVirus>& ranking,
                         const std::string& place = "");
// The main menu's O: the league's ranking as it stands now.
void ShowLeagueRanking();

// The lines the news screen lists after the board's own news (which ends
// in an empty line): the heading, the headlines, and an empty line;
// nothing at all when there are no headlines.
std::vector<std::string> LeagueNewsSection(const std::vector<std::string>& headlines);

// Whether mail to this name (one no virus here bears) goes to another
// board: a league here and a name of the form NAME@BOARD.
bool IsLeagueAddress(const std::string& name);
// Asked before the caller writes a word: "" when mail can go to that
// board, otherwise the line saying why not (no such board in the league,
// no league now).
std::string LeagueAddressRefusal(const std::string& name);
// Queues the mail for the other board; returns the line telling the caller
// what became of it.
std::string SendLeagueMail(const std::string& from_virus, const std::string& to,
                           const std::vector<std::string>& lines);
// That line for each outcome, name and board as the caller typed them.
std::string LeagueMailResultText(LeagueMailResult result, const std::string& name,
                                 const std::string& board);

// Sets community's slots for the league news and mail to other boards.
// Each asks LeagueActive() when it runs, so a board without league.toml
// sees nothing of the league.
void InstallLeagueHooks();
