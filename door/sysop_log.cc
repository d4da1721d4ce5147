#include "door/sysop_log.h"

#include <unistd.h>

#include <cstdio>

#include "door/cp437.h"
#include "door/door.h"
#include "door/local_console.h"
#include "platform/files.h"

namespace {

int log_node = 0;  // 0: not set, the process id stands in
std::string log_program;  // set: the lines name it, not a node
bool visit_started = false;
bool visit_ended = false;

}  // namespace

void SetLogNode(int node) { log_node = node; }

int LogNode() { return log_node > 0 ? log_node : static_cast<int>(::getpid()); }

void SetLogProgram(std::string_view name) { log_program = name; }

std::string LogSafeText(std::string_view text) {
  std::string visible;
  for (char c : StripCodes(text)) {
    auto byte = static_cast<unsigned char>(c);
    visible += byte >= 0x20 && byte != 0x7F ? c : kSysopPlaceholder;
  }
  return Cp437ToUtf8(visible);
}

std::string SysopTerminalText(std::string_view text, bool utf8) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    auto byte = static_cast<unsigned char>(text[i]);
    if (byte == '\n' || byte == '\t') {
      out += text[i];
    } else if (byte < 0x20 || byte == 0x7F || (!utf8 && byte >= 0x80 && byte <= 0x9F)) {
      out += kSysopPlaceholder;
    } else if (utf8 && byte == 0xC2 && i + 1 < text.size() &&
               static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
               static_cast<unsigned char>(text[i + 1]) <= 0x9F) {
      // U+0080 to U+009F, the C1 controls as a UTF-8 terminal reads them.
      out += kSysopPlaceholder;
      ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

std::string ForSysopTerminal(std::string_view text, int fd) {
  static const bool utf8 = LocaleIsUtf8();
  return SysopTerminalText(text, utf8 || ::isatty(fd) != 1);
}

std::string SysopLogLine(const LocalTime& when, int node, std::string_view text) {
  return SysopLogLine(when, "node " + std::to_string(node), text);
}

std::string SysopLogLine(const LocalTime& when, std::string_view source, std::string_view text) {
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02d %02d:%02d:%02d ", when.year, when.month,
                when.day, when.hour, when.minute, when.second);
  std::string line = stamp;
  line += source;
  line += ": ";
  // The program's own texts hold no line break; this keeps it so whatever
  // a caller managed to put into them.
  for (char c : text) line += c == '\r' || c == '\n' ? ' ' : c;
  line += '\n';
  return line;
}

void RollLogIfFull(const std::string& log_name, const std::string& rolled_name,
                   int64_t roll_size) {
  if (FileSize(log_name) < roll_size) return;
  FileLock lock(log_name);
  // Another node may have rolled it while this one waited for the lock.
  if (FileSize(log_name) < roll_size) return;
  // A line another node is appending right now lands whole in one file or
  // the other: its write goes to the file it opened.
  std::rename(log_name.c_str(), rolled_name.c_str());
}

void AppendLogLine(const std::string& log_name, const std::string& rolled_name,
                   int64_t roll_size, std::string_view line) {
  RollLogIfFull(log_name, rolled_name, roll_size);
  AppendToFile(log_name, line);  // best effort: the visit goes on regardless
}

void LogEvent(std::string_view text) {
  std::string line = log_program.empty() ? SysopLogLine(NowLocal(), LogNode(), text)
                                         : SysopLogLine(NowLocal(), log_program, text);
  AppendLogLine(kSysopLogFile, kSysopLogRolled, kSysopLogRollSize, line);
}

void LogSysopAction(std::string_view what, bool from_watcher) {
  LogEvent("sysop " + std::string(what) +
           (from_watcher ? " (from --monitor)" : " (at the door's keyboard)"));
}

void LogVisitStart(std::string_view alias, std::string_view line_kind) {
  visit_started = true;
  visit_ended = false;
  LogEvent("visit start: " + LogSafeText(alias) + " (" + std::string(line_kind) + ")");
}

void LogVisitEnd(std::string_view how) {
  if (!visit_started || visit_ended) return;
  visit_ended = true;
  LogEvent("visit end: " + std::string(how));
}

void ResetVisitLog() {
  visit_started = false;
  visit_ended = false;
}
