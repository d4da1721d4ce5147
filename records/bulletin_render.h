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

// The colours the codes of earlier lines left set: the next line starts
// in them.
struct RenderColours {
  int foreground = 7;
  int background = 0;
};

// The runs of the lines, each line ended by a line end run.
std::vector<PipedRun> PipedRuns(const std::vector<std::string>& lines);
// The same for lines that follow others: they start in the colours given,
// which are left as the lines end them.
std::vector<PipedRun> PipedRunsFrom(const std::vector<std::string>& lines,
                                    RenderColours& colours);

// An ANSI screen: clear screen, SGR colours, the CP437 bytes, CR LF lines,
// colours reset at the end.
std::string PipedToAnsi(const std::vector<std::string>& lines);
std::string RunsToAnsi(const std::vector<PipedRun>& runs);
// The visible CP437 bytes only, CR LF lines.
std::string PipedToPlainText(const std::vector<std::string>& lines);
std::string RunsToPlainText(const std::vector<PipedRun>& runs);
// A self-contained UTF-8 HTML page: the text in a monospace block, every
// colour a CSS class, no scripts and nothing fetched from elsewhere. Words
// and numbers in a colour that reads badly on its background (below
// 4.5:1, yellow on the grey box) get a darker or lighter shade of it; each
// line is exactly one line high, so no background covers a letter of the
// line above or below.
std::string PipedToHtml(std::string_view title, const std::vector<std::string>& lines);
std::string RunsToHtml(std::string_view title, const std::vector<PipedRun>& runs);

// A document is its head, the body of its runs and its tail, so that runs
// added later go between the body and the tail. The ANSI body starts where
// the terminal shows shown_foreground on black (the head: light grey) and
// leaves it at the colour it ends in; each line end is on black.
inline constexpr char kAnsiHead[] = "\x1b[0m\x1b[2J\x1b[H";
inline constexpr char kAnsiTail[] = "\x1b[0m";
std::string AnsiBody(const std::vector<PipedRun>& runs, int& shown_foreground);
std::string HtmlHead(std::string_view title);
std::string HtmlBody(const std::vector<PipedRun>& runs);
inline constexpr char kHtmlTail[] = "</pre>\n</body>\n</html>\n";

// CP437 text as UTF-8 with &, <, >, " and ' written as HTML entities.
std::string HtmlText(std::string_view cp437);
