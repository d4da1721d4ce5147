// Today's news zelvina.nws and yesterday's zelvina.old: CR LF text lines
// with pipe codes. Events are appended all day; once a day the rollover
// moves today's file aside and begins a fresh one with a banner and a
// headline.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "records/game.h"

inline const char kNewsFile[] = "zelvina.nws";
inline const char kOldNewsFile[] = "zelvina.old";

// Appends one line to today's news in a single write. A missing news file
// is begun again as a new day's (banner and headline first). Control
// characters are dropped so that no line can carry a terminal escape to
// other callers' screens or split into two lines; a line is cut to 255.
void AddNewsLine(const std::string& text);
// A news entry: its lines and the empty line that ends it, all in one write
// under the news lock, so that two nodes' entries never interleave. A line
// that cannot be written whole (a full disk) leaves the file as it was.
void AddNewsEntry(const std::vector<std::string>& lines);
// Copies today's news to yesterday's and begins a fresh news day for
// `today`. Both files are replaced atomically, yesterday's first. A news
// file already begun today is left alone, so a daily pass redone after a
// crash keeps yesterday's news. Writes nothing to the screen.
void NewsDayRollover();
// Lists today's news and offers yesterday's.
void NewsPrompt();
// The question NewsPrompt asks after the news, drawn from its keys.
std::string NewsChoicePrompt();
// Lines the news screen lists after today's news, in the same listing (its
// pauses and S to stop go on across them), before the prompt. Set by the
// shell at start; for a board in a league of boards they are the other
// boards' headlines under a heading of their own. nullptr, or no lines:
// today's news alone. Yesterday's news never gets them.
extern std::vector<std::string> (*further_news_hook)();
// One line typed by the caller, put in the news under the virus name.
void MakeAnnouncement();
// Rewrites the news bulletins (bulletins/news.*) from today's news file.
void UpdateNewsBulletins();
// Lists a news file (its first line skipped) with S to stop, P to pause
// and a pause every full screen.
void ListNewsFile(const std::string& name);

// --- The pieces, for the rollover, the bulletin and their tests ---
// Today's news as the bulletin shows it: every line of the file but the
// first.
std::vector<std::string> NewsBulletinLines(std::string_view news_file);
// The lines of bytes appended to today's news as the bulletin shows them,
// as NewsBulletinLines shows them in the whole file (what one changes, the
// other must too: an entry's lines go onto the bulletin's end).
std::vector<std::string> NewsBulletinEntryLines(std::string_view appended);
constexpr int kHeadlineCount = 11;
// Headline row 1..11 of the table.
const char* Headline(int row);
// The first line of a news file begun on the given day. The listing never
// shows a news file's first line; this one tells the rollover which day
// the file belongs to.
std::string NewsDayMark(const GameDate& date);
// Whether news file bytes begin with the given day's mark line.
bool NewsBegunOn(std::string_view news_bytes, const GameDate& date);
// The 16 lines of a fresh news file begun on the given day with the given
// headline row (1..11).
std::vector<std::string> FreshNewsLines(int headline_row, const GameDate& date);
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
