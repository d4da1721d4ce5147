// Today's news zelvina.nws and yesterday's zelvina.old: CR LF text lines
// with pipe codes. Events are appended all day; once a day the rollover
// moves today's file aside and begins a fresh one with a banner and a
// headline.
#pragma once

#include <string>
#include <string_view>
#include <vector>

inline const char kNewsFile[] = "zelvina.nws";
inline const char kOldNewsFile[] = "zelvina.old";

// Appends one line to today's news in a single write (the file is created
// when missing). Control characters are dropped so that no line can carry
// a terminal escape to other callers' screens or split into two lines.
void AddNewsLine(const std::string& text);
// Copies today's news to yesterday's and begins a fresh news day. Both
// files are replaced atomically; writes nothing to the screen.
void NewsDayRollover();
// Lists today's news and offers yesterday's.
void NewsPrompt();
// One line typed by the caller, put in the news under the virus name.
void MakeAnnouncement();
// Lists a news file (its first line skipped) with S to stop, P to pause
// and a pause every full screen.
void ListNewsFile(const std::string& name);

// --- The pieces, for the rollover and its tests ---
constexpr int kHeadlineCount = 11;
// Headline row 1..11 of the table.
const char* Headline(int row);
// The 16 lines of a fresh news file with the given headline row (1..11).
std::vector<std::string> FreshNewsLines(int headline_row);
// Splits a text file into its lines: CR LF, lone LF or lone CR end a line;
// a last line without an ending still counts. An empty file has no lines.
std::vector<std::string> SplitTextLines(std::string_view bytes);
// Splits a text into lines ended by CR LF or a bare LF; a CR elsewhere stays
// in its line. A last line without an ending still counts; an empty text
// has no lines.
std::vector<std::string> SplitLines(std::string_view bytes);
// What a line a player writes for the news or the slime board may hold: the
// blank to code 254, but not 183.
const std::string& PostTextChars();
// The text without bytes below 20h and without 7Fh.
std::string DropControlCharacters(std::string_view text);
