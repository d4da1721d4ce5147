// The steps export and toss share: the sysop's report lines, paths, the
// league files read under the lock, and mails stored into mail.dat.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "league/league_config.h"
#include "league/league_store.h"

// One line for the sysop: on the console report and in the sysop log.
void LeagueNote(std::vector<std::string>* report, const std::string& line);
// A sequence number as in the packet file names: eight hex digits.
std::string SequenceText(uint32_t sequence);
std::string JoinPath(const std::string& directory, const std::string& name);
std::string AbsolutePath(const std::string& path);
// Both league files, read under the caller's lock; a damaged one stops the
// command before anything is changed (one line for the sysop).
bool LoadStateAndQueue(const std::string& command, LeagueState* state,
                       std::vector<QueuedMail>* queue, std::vector<std::string>* report);
// The pending mails into mail.dat with one walk of it: those stored leave
// state->pending; the first maybe_stored of them may have been stored by a
// run that was killed and are looked for first. Returns how many of each
// pending mail (by its index before) were stored: a flag per mail.
std::vector<bool> DeliverPending(LeagueState* state, size_t maybe_stored,
                                 std::vector<std::string>* report);
// Zelvina's notice to a virus that its mail came back, with the reason on
// its second line.
LeagueMail ReturnNotice(const LeagueMail& mail, const std::string& reason);
// The name of the board at an address as this board knows it (the
// sysop's name for the link, the name from its packets, or the address).
std::string BoardNameAt(const LeagueConfig& config, LeagueState& state, const FtnAddress& address);
