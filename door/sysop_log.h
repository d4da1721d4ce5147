// The sysop log zelvina.log in the game directory: one line per event, with
// date, time and node, so the sysop can look up what happened on a visit.
//
// Every line goes out in one appending write, so nodes writing at once
// never tear each other's lines. At about 1 MB the file is rolled to
// zelvina.log.1 under a lock (the old .1 goes). Writing the log is best
// effort: a full disk or a read-only directory never ends a visit.
//
// Text from callers (aliases, virus names) passes LogSafeText, so it cannot
// break a line or put terminal escapes into the sysop's terminal. Nothing
// of a drop file's private lines is ever given to the log.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/clock.h"

inline const char kSysopLogFile[] = "zelvina.log";
inline const char kSysopLogRolled[] = "zelvina.log.1";
constexpr int64_t kSysopLogRollSize = 1024 * 1024;

// The node this visit runs on, set once at start-up (the process id until
// then).
void SetLogNode(int node);
int LogNode();
// A program that is no visit (zeldata) names itself in its lines in place
// of a node: "2026-12-22 09:05:03 zeldata: renamed ...".
void SetLogProgram(std::string_view name);

// One event line. The text is the program's own; caller text inside it must
// have passed LogSafeText.
void LogEvent(std::string_view text);

// What the sysop did to the visit (chat, time, kick), and from where: the
// door's own keyboard or a watcher's (--monitor).
void LogSysopAction(std::string_view what, bool from_watcher);

// The visit's start: the caller's alias and the kind of line.
void LogVisitStart(std::string_view alias, std::string_view line_kind);
// The visit's end and how it ended ("quit", "time up", "inactivity",
// "kick", "hang-up", ...). Written once, and only after a start.
void LogVisitEnd(std::string_view how);

// Caller text made safe for a log line: pipe and backtick codes removed,
// control bytes shown as the placeholder, code page 437 written as UTF-8.
std::string LogSafeText(std::string_view text);

// What stands for a byte the sysop's terminal would act on.
inline constexpr char kSysopPlaceholder = '?';
// Text bound for the sysop's terminal with nothing in it the terminal
// would take for a control: C0 controls (but line feed and tab) and 7Fh
// become the placeholder, and so do the C1 controls: bytes 80h-9Fh for a
// terminal that is not UTF-8 (9Bh starts a CSI, 9Dh an OSC, 90h a DCS
// there), U+0080-U+009F for one that is.
std::string SysopTerminalText(std::string_view text, bool utf8);
// The same for a descriptor of the sysop's tools: bytes 80h-9Fh go unless
// the locale is UTF-8 or the descriptor is no terminal (a file, a pipe:
// the text is kept for whatever reads it, control bytes still shown).
std::string ForSysopTerminal(std::string_view text, int fd);

// --- The pieces, for the tests ---
// "2026-12-22 09:05:03 node 3: text" and a line end; the second form with
// its own source in place of "node 3".
std::string SysopLogLine(const LocalTime& when, int node, std::string_view text);
std::string SysopLogLine(const LocalTime& when, std::string_view source, std::string_view text);
// Rolls log_name to rolled_name when it has reached roll_size bytes. Safe
// with several nodes: the size is checked again under the lock, so only one
// of them rolls.
void RollLogIfFull(const std::string& log_name, const std::string& rolled_name,
                   int64_t roll_size);
// Appends one line to log_name, rolling it first when full.
void AppendLogLine(const std::string& log_name, const std::string& rolled_name,
                   int64_t roll_size, std::string_view line);
// Forgets the visit's start and end (tests run several visits in one
// process).
void ResetVisitLog();
