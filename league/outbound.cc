/*
 * Names the files shared with the mailer, edits flow-file text, and claims or clears the files
 * that mark a link as busy. Stale checks build on each other: BusyOwner reads a process id from a
 * file's text, ProcessGone tests it, and StaleBusyReason adds an age limit for files whose owner
 * can't be shown to be gone. Nothing is kept in memory between calls, so the file system is the
 * only shared state. A caller claims the busy file before changing a flow file, does its own
 * reading and writing of that file, and frees the claim last.
 */
#include "league/outbound.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <filesystem>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/clock.h"
#include "platform/files.h"

namespace {

// The width is a minimum: 42 with 8 digits gives "0000002a", while a value needing more digits
// than asked is printed in full.
std::string Hex(unsigned value, int digits) {
  char text[16];
  std::snprintf(text, sizeof text, "%0*x", digits, value);
  return text;
}

std::string AddressPart(const FtnAddress& a) {
  return std::to_string(a.zone) + "." + std::to_string(a.net) + "." + std::to_string(a.node);
}

// Only text is lowered, so end must be given in lower case or it can't match.
bool EndsWithNoCase(std::string_view text, std::string_view end) {
  if (text.size() < end.size()) return false;
  for (size_t i = 0; i < end.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(text[text.size() - end.size() + i])) != end[i])
      return false;
  return true;
}

bool StartsWithNoCase(std::string_view text, std::string_view start) {
  if (text.size() < start.size()) return false;
  for (size_t i = 0; i < start.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(text[i])) != start[i]) return false;
  return true;
}

// The path a flow-file line names: the line without its ending and
// without the mark that tells the mailer what to do once it is sent.
std::string_view FlowLinePath(std::string_view line) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  // At most one mark is taken off, so a path may itself start with one of these characters after
  // the mark.
  if (!line.empty() && std::string_view("^#~!@").find(line.front()) != std::string_view::npos)
    line.remove_prefix(1);
  return line;
}

}  // namespace

std::string PacketFilePrefix(const FtnAddress& from, const FtnAddress& to) {
  return "zlv-" + AddressPart(from) + "-" + AddressPart(to) + "-";
}

std::string PacketFileName(const FtnAddress& from, const FtnAddress& to, uint32_t sequence) {
  return PacketFilePrefix(from, to) + Hex(sequence, 8) + ".zlp";
}

bool LooksLikePacketName(std::string_view name) {
  // The two fixed ends take 8 characters, so the size test demands at least one character between
  // them and refuses a bare "zlv-.zlp".
  return name.size() > 8 && StartsWithNoCase(name, "zlv-") && EndsWithNoCase(name, ".zlp");
}

std::optional<uint32_t> PacketNameSequence(std::string_view name, std::string_view prefix) {
  // The 12 is eight hex digits plus ".zlp". The match is exact and in lower case, stricter than
  // LooksLikePacketName.
  if (name.size() != prefix.size() + 12 || name.substr(0, prefix.size()) != prefix ||
      name.substr(name.size() - 4) != ".zlp")
    return std::nullopt;
  uint32_t value = 0;
  for (char c : name.substr(prefix.size(), 8)) {
    int digit = std::isdigit(static_cast<unsigned char>(c)) ? c - '0'
                : (c >= 'a' && c <= 'f')                    ? c - 'a' + 10
                                                            : -1;
    if (digit < 0) return std::nullopt;
    // Eight digits of four bits fill the 32 bits exactly, so nothing overflows: in "0000002a" the
    // 2 becomes 2 * 16 + 10 = 42.
    value = value << 4 | static_cast<uint32_t>(digit);
  }
  return value;
}

std::string OutboundFor(const LeagueConfig& config, const FtnAddress& link) {
  if (link.zone == config.address.zone) return config.outbound;
  // Without the trim, "/out/" and zone 2 would give "/out/.002", a directory inside the outbound,
  // instead of "/out.002".
  std::string base = config.outbound;
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  return base + "." + Hex(link.zone, 3);
}

// The zone is not in the name, so links of different zones with equal net and node are told apart
// only by the directory from OutboundFor.
std::string FlowFileName(const FtnAddress& link) { return Hex(link.net, 4) + Hex(link.node, 4) + ".flo"; }

std::string BusyFileName(const FtnAddress& link) { return Hex(link.net, 4) + Hex(link.node, 4) + ".bsy"; }
std::string CallFileName(const FtnAddress& link) { return Hex(link.net, 4) + Hex(link.node, 4) + ".csy"; }

std::string ReplaceFlowLines(std::string_view flow_text, const std::vector<std::string>& ours,
                             const std::string& new_path) {
  std::string out;
  size_t start = 0;
  while (start < flow_text.size()) {
    size_t end = flow_text.find('\n', start);
    // A last line without a newline still counts, and gets one when it is copied.
    if (end == std::string_view::npos) end = flow_text.size();
    std::string_view line = flow_text.substr(start, end - start);
    start = end + 1;
    std::string_view path = FlowLinePath(line);
    // Blank lines and lines holding only a mark are dropped here.
    if (path.empty()) continue;
    // Paths are compared byte for byte, so ours must hold them without a mark and spelled as in
    // the file.
    if (std::find(ours.begin(), ours.end(), path) != ours.end()) continue;
    out.append(line);
    out.push_back('\n');
  }
  // An older line for new_path goes only if ours lists it too; otherwise the path stands twice.
  if (!new_path.empty()) out += "^" + new_path + "\n";
  return out;
}

int ClaimBusy(const std::string& busy_path) {
  // "x": created here or not at all, as the mailer's own .bsy claim.
  FILE* f = std::fopen(busy_path.c_str(), "wx");
  // The fallback keeps a failure from being returned as 0, which means claimed.
  if (!f) return errno != 0 ? errno : EIO;
  // The file exists before the id is in it. A reader in that moment gets 0 from BusyOwner, which
  // ProcessGone does not count as gone, so only the age can make it stale.
  std::fprintf(f, "%ld\n", static_cast<long>(::getpid()));
  std::fclose(f);
  return 0;
}

long BusyOwner(std::string_view text) {
  size_t at = 0;
  while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) ++at;
  long pid = 0;
  size_t digits = 0;
  // Stopping at nine digits keeps the number within a 32-bit long.
  for (; at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])) && digits < 9;
       ++at, ++digits)
    pid = pid * 10 + (text[at] - '0');
  return digits > 0 ? pid : 0;
}

bool ProcessGone(long pid) {
  // An id of 0 stands for a file without a number, and kill would take 0 or a negative id as a
  // process group. Our own id counts as running.
  if (pid <= 0 || pid == ::getpid()) return false;
  // Signal 0 delivers nothing and only tests for the process. A refusal such as EPERM means that
  // it exists, so only ESRCH counts as gone.
  if (::kill(static_cast<pid_t>(pid), 0) != 0) return errno == ESRCH;
  // A killed process whose parent has not reaped it yet (a mailer's
  // session child, orphaned when its parent was killed too) still
  // answers; it runs no more all the same.
  std::string stat;
  if (!ReadFileHead("/proc/" + std::to_string(pid) + "/stat", 512, stat)) return false;
  // The process name stands in parentheses and may itself hold ')' or spaces, so the last ')' is
  // the one to trust; the state letter follows after one space.
  size_t close = stat.rfind(')');
  return close != std::string::npos && close + 2 < stat.size() && stat[close + 2] == 'Z';
}

std::string StaleBusyReason(const std::string& busy_path, int64_t max_age) {
  std::string text;
  if (!ReadFileHead(busy_path, 64, text)) return "";
  long pid = BusyOwner(text);
  if (ProcessGone(pid)) return "its process " + std::to_string(pid) + " is gone";
  struct stat st;
  if (::stat(busy_path.c_str(), &st) != 0) return "";
  // A file time in the future gives a negative age, which does not pass a max_age of 0 or more.
  // With max_age 3600, an age of 3600 is kept and 3661 is reported as 61 minutes.
  int64_t age = static_cast<int64_t>(std::time(nullptr)) - static_cast<int64_t>(st.st_mtime);
  if (age > max_age) return "it is " + std::to_string(age / 60) + " minutes old";
  return "";
}

int ClaimBusyRemovingStale(const std::string& busy_path, int64_t max_age, std::string* removed) {
  int e = ClaimBusy(busy_path);
  if (e != EEXIST) return e;
  std::string why = StaleBusyReason(busy_path, max_age);
  if (why.empty()) return EEXIST;
  // ENOENT means that the file went away in the meantime, which serves as well as removing it
  // here.
  if (std::remove(busy_path.c_str()) != 0 && errno != ENOENT) return EEXIST;
  if (removed) *removed = why;
  // Another process may create the file after the removal. Then this returns EEXIST although
  // *removed is already set.
  return ClaimBusy(busy_path);
}

std::string RemoveStaleCall(const std::string& call_path, int64_t max_age) {
  std::string why = StaleBusyReason(call_path, max_age);
  if (why.empty() || std::remove(call_path.c_str()) != 0) return "";
  return why;
}

std::vector<std::string> RemoveStaleOutboundTemps(const std::string& directory) {
  std::vector<std::string> removed;
  for (const std::string& name : FilesIn(directory)) {
    size_t at = name.rfind(".tmp");
    // At least one and at most nine characters may follow ".tmp" (4 + 9 = 13), so the std::stol
    // below can't overflow.
    if (at == std::string::npos || at + 4 >= name.size() || name.size() - at > 13) continue;
    std::string_view base = std::string_view(name).substr(0, at);
    std::string_view digits = std::string_view(name).substr(at + 4);
    if (digits.find_first_not_of("0123456789") != std::string_view::npos) continue;
    // Only ours: a packet's, or a flow file's (eight hex digits and .flo).
    bool flow = base.size() == 12 && EndsWithNoCase(base, ".flo") &&
                base.substr(0, 8).find_first_not_of("0123456789abcdef") == std::string_view::npos;
    if (!LooksLikePacketName(base) && !flow) continue;
    // A temporary file whose process still runs may be in the middle of being written, so it
    // stays.
    if (!ProcessGone(std::stol(std::string(digits)))) continue;
    if (std::remove((std::filesystem::path(directory) / name).c_str()) == 0) removed.push_back(name);
  }
  return removed;
}

// Removes whatever lies at the path without looking at the id in it, so call it only after a claim
// that returned 0.
void FreeBusy(const std::string& busy_path) { std::remove(busy_path.c_str()); }

std::vector<std::string> FilesIn(const std::string& directory, bool* readable) {
  std::vector<std::string> names;
  std::error_code ec;
  std::filesystem::directory_iterator it(directory, ec), end;
  if (readable) *readable = !ec;
  for (; !ec && it != end; it.increment(ec)) {
    std::error_code type_ec;
    // The separate error code lets an entry that vanishes during the listing be skipped without
    // ending the loop.
    if (it->is_regular_file(type_ec)) names.push_back(it->path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}
