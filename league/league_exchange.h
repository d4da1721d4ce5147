// zeldata league export, toss and top, and the league's part of the daily
// pass. Each works in the current (game) directory under the league.dat
// lock and reports what it did in lines for the sysop; the faults also go
// to the sysop log.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "league/league_config.h"
#include "league/league_state.h"
#include "league/league_store.h"

// Writes one packet per link into the outbound, replacing a packet still
// waiting there for that link (its mails are carried into the new one).
// False when nothing could be done (no or bad league.toml, damaged state).
bool LeagueExport(const LeagueConfig& config, std::vector<std::string>* report);
// Applies and removes every league packet in the inbound; damaged,
// oversized and unknown ones go to inbound/bad/.
bool LeagueToss(const LeagueConfig& config, std::vector<std::string>* report);
// The ranking as text for the console: biggest first, names without
// colour codes.
std::string LeagueTopText(const std::vector<LeagueVirus>& ranking);
// The daily pass's part: toss, drop the state of silent boards, export.
// Nothing without a league.toml; a bad one is one line in the sysop log.
void LeagueDailyPass();

// --- The pieces, for the tests ---
// This board's viruses in use, from scores.dat as it is now.
std::vector<LeagueVirus> OwnViruses(const std::string& board);
// The headlines a caller of another board cares about (new viruses, level
// gains, deaths, mutations, enslavements) from news file text, in order;
// announcements, flirts and the banner are left out.
std::vector<std::string> HeadlinesOfNews(std::string_view news_text);
// This board's headlines to send: yesterday's and today's, the newest 40.
std::vector<std::string> OwnHeadlines();
// Applies one checked packet from a link to the state and the queue:
// mails delivered into mail.dat or bounced, ranking and headlines
// replaced. The sequence rule is the caller's.
void ApplyLeaguePacket(const LeagueConfig& config, const LeaguePacket& packet,
                       LeagueState* state, std::vector<QueuedMail>* queue,
                       std::vector<std::string>* report);
// Drops the viruses and headlines of boards silent too long (their
// address and last sequence stay, so an old packet is still refused).
int ForgetSilentBoards(LeagueState* state, int32_t today);
// The next sequence number: above the last one sent and never below the
// seconds since 2025 began, so a lost league.dat does not start again
// under the numbers the other boards already have.
uint32_t NextSequence(const LeagueState& state);
