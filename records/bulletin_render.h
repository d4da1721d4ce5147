// Pipe-coded game text (code page 437, "|05", "|23", backtick colours) made
// into documents for the BBS: an ANSI screen, plain text, and an HTML page.
//
// The colours follow the game's writer: |00-|15 and the backtick codes set
// the foreground, |16-|23 the background, both carry over to the next line.
// |CR breaks the line; |CL is dropped (a bulletin is a document, not a live
// screen); any other "|" is text. Control bytes are dropped, so a stored
// line cannot put terminal commands into a bulletin.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// One stretch of visible text in one pair of colours, or a line end.
struct PipedRun {
  int foreground = 7;
  int background = 0;
  std::string text;       // CP437 bytes; empty for a line end
  bool line_end = false;
};

// The runs of the lines, each line ended by a line end run.
std::vector<PipedRun> PipedRuns(const std::vector<std::string>& lines);

// An ANSI screen: clear screen, SGR colours, the CP437 bytes, CR LF lines,
// colours reset at the end.
std::string PipedToAnsi(const std::vector<std::string>& lines);
std::string RunsToAnsi(const std::vector<PipedRun>& runs);
// The visible CP437 bytes only, CR LF lines.
std::string PipedToPlainText(const std::vector<std::string>& lines);
std::string RunsToPlainText(const std::vector<PipedRun>& runs);
// A self-contained UTF-8 HTML page: the text in a monospace block, every
// colour a CSS class, no scripts and nothing fetched from elsewhere.
std::string PipedToHtml(std::string_view title, const std::vector<std::string>& lines);
std::string RunsToHtml(std::string_view title, const std::vector<PipedRun>& runs);

// CP437 text as UTF-8 with &, <, >, " and ' written as HTML entities.
std::string HtmlText(std::string_view cp437);
