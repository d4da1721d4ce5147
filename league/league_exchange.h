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
// False when a link failed (its outbound or flow file cannot be written)
// or nothing could be done (damaged state).
bool LeagueExport(const LeagueConfig& config, std::vector<std::string>* report);
// Applies and removes every league packet in the inbound; damaged,
// oversized, unsigned or forged and unknown ones go to inbound/bad/.
// False when the inbound cannot be read or the state is damaged.
bool LeagueToss(const LeagueConfig& config, std::vector<std::string>* report);
// Puts the packets set aside in inbound/bad/ back into the inbound for the
// next toss; returns how many.
int LeagueRetry(const LeagueConfig& config, std::vector<std::string>* report);
// The ranking as text for the console: biggest first, names without
// colour codes.
std::string LeagueTopText(const std::vector<LeagueVirus>& ranking);
// The daily pass's part: toss, drop the state of silent boards, export.
// Nothing without a league.toml; a bad one is one line in the sysop log.
void LeagueDailyPass();
// The same in a process of its own, detached from the visit, so that the
// caller who ran the day's pass does not wait for the league's network
// files (the visit goes on at once).
void StartLeagueDailyPass();

// --- The pieces, for the tests ---
// Whether StartLeagueDailyPass runs the pass in a process of its own (a
// unit test that checks the pass's files at once sets it false).
extern bool league_pass_detached;
// This board's viruses in use, from scores.dat as it is now.
std::vector<LeagueVirus> OwnViruses(const std::string& board);
// The headlines a caller of another board cares about (new viruses, level
// gains, deaths, mutations, enslavements) from news file text, in order;
// announcements, flirts and the banner are left out.
std::vector<std::string> HeadlinesOfNews(std::string_view news_text);
// This board's headlines to send: yesterday's and today's, the newest 40.
std::vector<std::string> OwnHeadlines();
// Drops the viruses and headlines of boards silent too long (their
// address and last sequence stay, so an old packet is still refused).
int ForgetSilentBoards(LeagueState* state, int32_t today,
                       std::vector<std::string>* report = nullptr);
// The next sequence number: above the last one sent and above `above`
// (the highest of our packets still in the outbound), and never below the
// seconds since 2025 began, so a lost league.dat does not start again
// under the numbers the other boards already have.
uint32_t NextSequence(const LeagueState& state, uint32_t above = 0);
// A hub's forwarded sections for one link: every other board it hears
// from and can still reach, not silent, not heard through that link.
std::vector<LeagueSection> ForwardedSections(const LeagueConfig& config, LeagueState& state,
                                             const FtnAddress& link);
