// The game's text files as the game reads them: the instructions, screens
// and text sections, the jokes, the news and the slime board. The game
// uses only so much of any of them, so at most kGameTextLimit bytes of one
// are read (and so sent to a caller): a damaged or runaway file costs no
// more memory or time than that. What is wrong with a file is said once a
// visit, in one line on the sysop's console and in the sysop log.
#pragma once

#include <cstddef>
#include <string>

constexpr size_t kGameTextLimit = 1024 * 1024;

// Reads the first kGameTextLimit bytes of a game text file. A bigger file
// is read that far, the rest ignored. False when the file is missing
// (errno ENOENT: each caller knows what a missing file means, and says
// nothing here) or cannot be read: a directory in its place (EISDIR), no
// permission, ...; that reason is said, and the caller goes on as without
// the file.
bool ReadGameText(const std::string& name, std::string& out);

// A game file found wanting, said once a visit per key (the file's name,
// or the name and the kind of problem): one line on the sysop's console
// and the same in the sysop log.
void ReportBadGameFile(const std::string& key, const std::string& line);

// What ReadGameText says, for the tests: the console's line and the log's
// for a file cut at the limit, and for one that cannot be read.
std::string GameTextCutLine(const std::string& name, int64_t size);
std::string GameTextUnreadableLine(const std::string& name, int error_number);
// Forgets which files have been spoken of (tests run several visits).
void ResetGameTextNotes();
