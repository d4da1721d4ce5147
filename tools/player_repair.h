// The sysop's repairs of players in scores.dat: a new name for a virus, or
// a virus deleted. Both work under the scores.dat lock and replace the file
// atomically, so they are safe while nodes play; a caller playing the virus
// keeps the repair at the next save. Only the bytes of the repair change.
#pragma once

#include <string>

// Names come as UTF-8 (as the listings show them) and are matched without
// colour codes, in any letter case, against the viruses in use. Each
// returns true when done; message says what was done, or why not.
bool RenameVirus(const std::string& scores_path, const std::string& name,
                 const std::string& new_name, std::string& message);
bool DeleteVirus(const std::string& scores_path, const std::string& name,
                 std::string& message);

// Reads a player file for the tools, at most its 101 records. False with
// the one line to show when it cannot be read, or when it is longer than
// 101 records (a damaged file the tools leave as it is, as the game does).
bool ReadPlayerFileForTool(const std::string& scores_path, std::string& bytes,
                           std::string& message);
