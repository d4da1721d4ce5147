/*
 * Reads the head of a file and turns a read error or an oversize into one line, which goes to
 * console and log unless the shared set already holds its key.
 */
#include "door/game_text.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <set>

#include "door/door_internal.h"
#include "door/sysop_log.h"
#include "platform/files.h"

namespace {

// The files already spoken of this visit: "?" at every main menu would
// otherwise say the same again and again.
std::set<std::string>& NotedFiles() {
  static std::set<std::string> noted;
  return noted;
}

}  // namespace

void ReportBadGameFile(const std::string& key, const std::string& line) {
  // One insert both tests and records the key. ReadGameText passes the bare name for either fault,
  // so a file noted for one is silent about the other.
  if (!NotedFiles().insert(key).second) return;
  door_internal::LocalMessage(line + "\r\n");
  LogEvent(line);
}

std::string GameTextCutLine(const std::string& name, int64_t size) {
  return "bad game file: " + name + " holds " + std::to_string(size) + " bytes; only its first " +
         std::to_string(kGameTextLimit) + " are read";
}

std::string GameTextUnreadableLine(const std::string& name, int error_number) {
  return "bad game file: " + name + " cannot be read: error " + std::to_string(error_number) +
         " (" + IoErrorReason(error_number) + ")";
}

bool ReadGameText(const std::string& name, std::string& out) {
  int64_t size = 0;
  if (!ReadFileHead(name, kGameTextLimit, out, &size)) {
    // Saved at once and restored below, since reporting may change errno and callers look for
    // ENOENT.
    int error = errno;
    if (error != ENOENT) ReportBadGameFile(name, GameTextUnreadableLine(name, error));
    errno = error;
    return false;
  }
  // 1048577 bytes are reported, 1048576 are not; both return true.
  if (size > static_cast<int64_t>(out.size())) ReportBadGameFile(name, GameTextCutLine(name, size));
  return true;
}

void ResetGameTextNotes() { NotedFiles().clear(); }
