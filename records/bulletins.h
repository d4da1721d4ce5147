// Bulletins for the BBS: the standings and today's news as files in
// bulletins/ of the game directory, for the board's bulletin menu and its
// web site. top.ans, top.txt and top.html follow every store of scores.dat
// that changes the ranking, after its lock; news.ans, news.txt and
// news.html follow every change of today's news: an entry is added to them
// (records/bulletin_append), the daily pass's rollover renders them anew.
//
// .ans is an ANSI screen in code page 437, .txt the same text without any
// escape codes (code page 437, CR LF lines), .html a self-contained UTF-8
// page. Each file is replaced atomically. A bulletin that cannot be written
// (disk full, no permission) is skipped with one line in the sysop log; the
// visit goes on.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "records/score_file.h"

inline const char kBulletinDir[] = "bulletins";

// Rewrites the top list bulletins from the player file image as stored.
void UpdateTopBulletins(const ScoreImage& image);
// Rewrites top.ans, top.txt and top.html in the folder `dir` (for the
// sysop's tools, which work on a game directory from anywhere and keep
// no log). Returns 0 or the first error number met.
int WriteTopBulletins(const std::string& dir, const ScoreImage& image);
// Rewrites bulletins/<base>.ans, .txt and .html from pipe-coded lines. A
// failure goes into the sysop log once, not again at every later write.
void UpdateBulletin(const std::string& base, std::string_view title,
                    const std::vector<std::string>& lines);

// The sysop log's line for a bulletin not written (error, 0 for none):
// once for a failure, not again at every later write.
void NoteBulletinError(const std::string& base, int error);

// --- The pieces, for the tests ---
// The top list as pipe-coded lines: a heading, then the top virii boxes two
// side by side, 16 entries a box, every in-use record in the order the next
// top list shows them.
std::vector<std::string> TopBulletinLines(const ScoreImage& image);
// The lines as a bulletin page shows them: first a heading with the
// board's name (zelvina.toml's board_name, when set), the game's and
// today's date, then an empty line.
std::vector<std::string> BulletinPage(const std::vector<std::string>& lines);
// Writes <dir>/<base>.ans, .txt and .html, the lines under the page's
// heading. Returns 0 or the first error number met (the other files are
// still tried).
int WriteBulletin(const std::string& dir, const std::string& base, std::string_view title,
                  const std::vector<std::string>& lines);
// Writes the three documents as <dir>/<base>.ans, .txt and .html (the
// folder made when missing), each replaced atomically. As WriteBulletin.
int WriteBulletinDocuments(const std::string& dir, const std::string& base,
                           const std::string& ans, const std::string& txt,
                           const std::string& html);
