// The sysop's view of the league (zeldata league status) and the league
// bulletins beside the board's own (bulletins/league.ans, .txt, .html).
#pragma once

#include <string>
#include <vector>

#include "league/league_config.h"
#include "league/league_state.h"

// Per board this one links with or hears of through its hub: its name and
// address, how it is reached, its last packet (sequence and date), the
// days it has been silent, the mails queued for it, our packets waiting
// in the outbound for it and its packets set aside, and its .bsy. Lines
// within 79 columns, board names whole.
std::string LeagueStatusText(const LeagueConfig& config);

// The league bulletin's pipe-coded lines: the league ranking (each virus
// with its whole board name, an entry on a second line when one would run
// past 79 columns) and the league news.
std::vector<std::string> LeagueBulletinLines(const std::vector<LeagueVirus>& ranking,
                                             const std::vector<std::string>& news);
// Rewrites bulletins/league.* from the league as it stands now (nothing
// without a league).
void UpdateLeagueBulletins();
