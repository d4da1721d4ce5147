// zeldata league: the sysop's commands for the league of boards.
#pragma once

#include <string>
#include <vector>

// "export", "toss" or "top", then an optional game directory. Returns the
// exit code: 0 done, 1 a fault (told on standard error), 2 a usage error.
int LeagueCommand(const std::vector<std::string>& args);
// The usage lines of zeldata league.
const char* LeagueUsage();
