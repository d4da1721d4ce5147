// A new season: `zeldata reset [DIR]` moves every state file of the game
// (players, mail, news, slime board, the daily pass's stamp, the league's
// state and queue, the bulletins) into a dated folder of the game
// directory, season-YYYY-MM-DD (with -2, -3, ... for another reset that
// day), so the next visit starts an empty game. The game data, the
// settings, league.toml and the sysop log stay. Refused while a node is in
// play; while it runs no visit can claim a node or store a player.
#pragma once

#include <string>
#include <vector>

// The state files and folders a season holds, in the game directory.
const std::vector<std::string>& SeasonStateFiles();

// Runs in the current directory. True when done (message names the folder
// and what went into it), false with the reason; on a failure part-way
// the files already moved are put back.
bool ResetSeason(std::string& message);
