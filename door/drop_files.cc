#include "door/drop_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/serial_port.h"

namespace {

constexpr size_t kMaxLine = 255;
// Checked before each read, so a short read can carry the total past this by less than one buffer.
constexpr size_t kMaxBytes = 65536;

// Gives a descriptor the caller must close, or -1. Only "not found" leads to the other spellings;
// a refusal such as no permission is returned at once. The directory part keeps its case:
// "/bbs/Door.Sys" is tried next as "/bbs/DOOR.SYS", then "/bbs/door.sys".
int OpenDropFile(const std::string& name) {
  // Without O_NONBLOCK, opening a named pipe that has no writer would hang here, before the file
  // type can be checked.
  int fd = open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd >= 0 || errno != ENOENT) return fd;
  size_t slash = name.rfind('/');
  size_t start = slash == std::string::npos ? 0 : slash + 1;
  std::string upper = name.substr(0, start) + UpperCase(name.substr(start));
  std::string lower = name.substr(0, start);
  for (char c : name.substr(start)) lower.push_back(ToLower(c));
  for (const std::string& other : {upper, lower}) {
    if (other == name) continue;
    fd = open(other.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd >= 0) return fd;
  }
  errno = ENOENT;
  return -1;
}

// Line n (1-based) of what was read, "" past the end.
const std::string& Line(const std::vector<std::string>& lines, int n) {
  // Static because a reference is returned: it must outlive the call.
  static const std::string empty;
  return n >= 1 && n <= static_cast<int>(lines.size()) ? lines[n - 1] : empty;
}

// A number's text without the blanks and tabs after it: some BBS software
// pads its number lines, and "60 " read as no number would end the visit at
// once.
int32_t NumberOf(std::string_view text) {
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return StrToInt(text);
}

// The number of line n.
int32_t Number(const std::vector<std::string>& lines, int n) { return NumberOf(Line(lines, n)); }

// The number of line n, with the whole part taken of a decimal fraction
// ("2700.00" reads as 2700).
int32_t WholeNumber(const std::vector<std::string>& lines, int n) {
  std::string_view text = Line(lines, n);
  return NumberOf(text.substr(0, text.find('.')));
}

// Minutes left as the drop file gives them. A negative figure (a BBS that
// writes what the caller overran as "-5") means no time left, not the low
// 16 bits of it, which would be 65,531 minutes; a figure past what 16 bits
// hold is the most they hold (65,536 is not 0, time up at once).
uint16_t MinutesLeftFrom(int32_t minutes) {
  if (minutes < 0) return 0;
  if (minutes > 65535) return 65535;
  return static_cast<uint16_t>(minutes);
}

}  // namespace

std::string CleanName(const std::string& text) {
  std::string out;
  for (char c : text) {
    // Where char is signed, a byte from 0x80 up would compare as negative and be dropped as a
    // control byte; unsigned, it is kept.
    uint8_t b = static_cast<uint8_t>(c);
    if (b < 0x20 || b == 0x7F) continue;
    if (out.size() == 30) break;
    out.push_back(c);
  }
  return out;
}

uint8_t ReadDropLines(const std::string& name, int count,
                      std::vector<std::string>& lines) {
  lines.clear();
  int fd = OpenDropFile(name);
  if (fd < 0) return 1;
  struct stat st;
  // Directories, pipes and devices count as unreadable, not as missing.
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return 2;
  }
  uint8_t result = 0;
  std::string line;
  bool after_cr = false;
  size_t total = 0;
  char buffer[4096];
  while (static_cast<int>(lines.size()) < count && total < kMaxBytes) {
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      result = 2;
      break;
    }
    if (n == 0) break;
    total += static_cast<size_t>(n);
    for (ssize_t i = 0; i < n && static_cast<int>(lines.size()) < count; ++i) {
      char c = buffer[i];
      if (c == '\n' && after_cr) {  // the LF of a CR LF
        after_cr = false;
        continue;
      }
      // Kept across reads, so a CR ending one buffer and an LF starting the next make one line
      // end. Two CRs in a row still make an empty line.
      after_cr = c == '\r';
      if (c == '\r' || c == '\n') {
        lines.push_back(line);
        line.clear();
      } else if (line.size() < kMaxLine) {
        // Bytes past the limit are dropped but the line runs on to its real end, so the numbers of
        // later lines stay right.
        line.push_back(c);
      }
    }
  }
  if (result == 0 && !line.empty() && static_cast<int>(lines.size()) < count) {
    lines.push_back(line);  // a last line without its line end
  }
  // A failed close counts as a read error, unless one was already noted.
  if (close(fd) != 0 && result == 0) result = 2;
  return result;
}

uint8_t ReadDoorSys(const std::string& name, CallerInfo& info) {
  std::vector<std::string> lines;
  uint8_t result = ReadDropLines(name, 36, lines);
  if (result == 1) return 1;
  const std::string& port_line = Line(lines, 1);
  size_t colon = port_line.find(':');
  info.comm_port = colon == std::string::npos || colon < 3
                       ? 0
                       : StrToInt(port_line.substr(3, colon - 3));
  info.baud_rate = Number(lines, 2);
  info.node = NodeNumberOf(Line(lines, 4));
  info.user_name = CleanName(Line(lines, 10));
  info.minutes_left = MinutesLeftFrom(Number(lines, 19));
  info.ansi = Line(lines, 20) == "GR" ? 1 : 0;
  info.page_length = static_cast<uint8_t>(Number(lines, 21));
  info.screen_length = info.page_length;
  info.user_alias = CleanName(Line(lines, 36));
  info.local_mode = info.comm_port == 0;
  return result;
}

uint8_t ReadChainTxt(const std::string& name, CallerInfo& info) {
  std::vector<std::string> lines;
  uint8_t result = ReadDropLines(name, 21, lines);
  if (result == 1) return 1;
  info.user_alias = CleanName(Line(lines, 2));
  info.user_name = CleanName(Line(lines, 3));
  info.page_length = static_cast<uint8_t>(Number(lines, 10));
  info.screen_length = info.page_length;
  info.ansi = static_cast<uint8_t>(Number(lines, 14));
  info.local_mode = Number(lines, 15) == 0;
  info.minutes_left = MinutesLeftFrom(WholeNumber(lines, 16) / 60);
  info.baud_rate = Number(lines, 20);
  info.comm_port = Number(lines, 21);
  info.node = 0;  // CHAIN.TXT names no node
  return result;
}

uint8_t ReadDorinfo(const std::string& name, CallerInfo& info) {
  std::vector<std::string> lines;
  uint8_t result = ReadDropLines(name, 12, lines);
  if (result == 1) return 1;
  const std::string& port_line = Line(lines, 4);
  info.comm_port = port_line.size() >= 4 ? StrToInt(port_line.substr(3, 1)) : 0;
  info.baud_rate = Number(lines, 5);
  info.user_name = CleanName(Line(lines, 7) + " " + Line(lines, 8));
  info.ansi = static_cast<uint8_t>(Number(lines, 10));
  info.minutes_left = MinutesLeftFrom(Number(lines, 12));
  info.user_alias = info.user_name;
  info.local_mode = info.comm_port == 0;
  info.node = DorinfoNode(name);
  return result;
}

uint8_t ReadDoor32Sys(const std::string& name, CallerInfo& info,
                      int& comm_type) {
  std::vector<std::string> lines;
  uint8_t result = ReadDropLines(name, 11, lines);
  if (result == 1) return 1;
  comm_type = Number(lines, 1);
  int handle = Number(lines, 2);
  info.door32_socket = DescriptorIsSocket(handle) ? handle : -1;
  info.baud_rate = Number(lines, 3);
  info.user_name = CleanName(Line(lines, 6));
  info.user_alias = CleanName(Line(lines, 7));
  info.minutes_left = MinutesLeftFrom(Number(lines, 9));
  info.ansi = Number(lines, 10) >= 1 ? 1 : 0;
  // Some BBS software writes type 0 for telnet callers: an open socket is
  // the caller whatever line 1 says.
  info.local_mode = comm_type == 0 && info.door32_socket < 0;
  info.comm_port = info.local_mode ? 0 : (handle > 0 ? handle : 1);
  info.node = NodeNumberOf(Line(lines, 11));
  return result;
}

int32_t NodeNumberOf(const std::string& text) {
  int32_t n = StrToInt(text);
  // StrToInt already gives 0 for text that is no number, so this only has to turn negatives away.
  return n > 0 ? n : 0;
}

// Looks in the file name alone, so digits in a directory name do not count. "/bbs/dorinfo12.def"
// gives 12.
int32_t DorinfoNode(const std::string& name) {
  size_t slash = name.rfind('/');
  std::string file = UpperCase(name.substr(slash == std::string::npos ? 0 : slash + 1));
  size_t at = file.find("DORINFO");
  if (at == std::string::npos) return 0;
  size_t start = at + 7;
  size_t end = file.find_first_not_of("0123456789", start);
  if (end == std::string::npos) end = file.size();
  // Nine digits fit an int32_t; a longer run is taken as no node.
  if (end == start || end - start > 9) return 0;
  return NodeNumberOf(file.substr(start, end - start));
}

uint8_t ReadDropFile(const std::string& name, CallerInfo& info) {
  std::string upper = UpperCase(name);
  if (upper.find("DOOR32.SYS") != std::string::npos) {
    // The comm type has done its work inside the reader and is dropped here.
    int comm_type = 0;
    return ReadDoor32Sys(name, info, comm_type);
  }
  if (upper.find("DOOR.SYS") != std::string::npos) return ReadDoorSys(name, info);
  if (upper.find("CHAIN.TXT") != std::string::npos) return ReadChainTxt(name, info);
  if (upper.find("DORINFO") != std::string::npos) return ReadDorinfo(name, info);
  return 3;
}
