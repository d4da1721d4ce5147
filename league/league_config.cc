/*
 * Turns the text of league.toml into a LeagueConfig, or into one line that says what is wrong.
 * LoadLeagueConfig reads the file and hands its bytes to ParseLeagueConfig, which checks the raw
 * bytes before toml11 sees them; ReadRoot then walks the parsed tables with the small readers
 * above it. The first fault ends the walk, and its text goes up through Fail. Values gather in a
 * local config that replaces the caller's only at the end. Nothing is kept between calls.
 */
#include "league/league_config.h"

#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <exception>
#include <set>
#include <sstream>
#include <toml.hpp>

#include "platform/files.h"
#include "platform/toml_nesting.h"
#include "platform/utf8.h"

namespace {

// Takes the whole text or nothing: the end check refuses "12a", and from_chars into an unsigned
// accepts no sign. Five digits reach at most 99999, so the value cannot overflow before it is
// compared with max. *out is written only on success.
bool ParseNumber(std::string_view text, uint16_t max, uint16_t* out) {
  if (text.empty() || text.size() > 5) return false;
  unsigned value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || value > max) return false;
  *out = static_cast<uint16_t>(value);
  return true;
}

// The result is false in every case, so a check can store its message and leave in one return
// statement. A null error just drops the text.
bool Fail(std::string* error, const std::string& text) {
  if (error) *error = text;
  return false;
}

// A string value of a table, checked: present, a string, no control
// characters, at most max bytes.
bool GetString(const toml::value& table, const std::string& where, const std::string& key,
               size_t max, std::string* out, std::string* error) {
  // as_table throws on a value that is not a table, so callers pass the root or an entry already
  // tested with is_table.
  const auto& fields = table.as_table();
  auto it = fields.find(key);
  if (it == fields.end()) return Fail(error, where + "\"" + key + "\" is missing");
  if (!it->second.is_string()) return Fail(error, where + "\"" + key + "\" must be a string");
  const std::string& text = it->second.as_string().str;
  // The bound counts bytes, so a letter that takes two bytes in UTF-8 counts twice.
  if (text.size() > max)
    return Fail(error, where + "\"" + key + "\" is longer than " + std::to_string(max));
  for (char c : text)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
      return Fail(error, where + "\"" + key + "\" holds a control character");
  *out = text;
  return true;
}

// An optional true or false; absent leaves *out as it is.
bool GetBool(const toml::value& table, const std::string& where, const std::string& key,
             bool* out, std::string* error) {
  const auto& fields = table.as_table();
  auto it = fields.find(key);
  if (it == fields.end()) return true;
  if (!it->second.is_boolean()) return Fail(error, where + "\"" + key + "\" must be true or false");
  *out = it->second.as_boolean();
  return true;
}

// Refuses a misspelled optional key: "busy_agee" would otherwise go unnoticed and leave the
// default in force.
bool OnlyKeys(const toml::value& table, const std::string& where,
              const std::set<std::string>& allowed, std::string* error) {
  for (const auto& [key, value] : table.as_table())
    if (!allowed.count(key)) return Fail(error, where + "unknown key \"" + key + "\"");
  return true;
}

// The reasons from ParseFtnAddress are sentence ends, completed here with the key: "address" has
// zone 0.
bool GetAddress(const toml::value& table, const std::string& where, FtnAddress* out,
                std::string* error) {
  std::string text, why;
  if (!GetString(table, where, "address", 64, &text, error)) return false;
  if (!ParseFtnAddress(text, out, &why))
    return Fail(error, where + "\"address\" " + why);
  return true;
}

// Fills config as it goes, so after a false it may be half filled; the caller must pass one it can
// throw away.
bool ReadRoot(const toml::value& root, LeagueConfig* config, std::string* error) {
  if (!OnlyKeys(root, "", {"board", "address", "outbound", "inbound", "hub", "busy_age", "link"},
                error) ||
      !GetString(root, "", "board", 255, &config->board, error) ||
      !GetAddress(root, "", &config->address, error) ||
      !GetString(root, "", "outbound", kMaxLeaguePathLength, &config->outbound, error) ||
      !GetString(root, "", "inbound", kMaxLeaguePathLength, &config->inbound, error))
    return false;
  // GetString's 255 is only a coarse bound; the limit of 30 is applied here. This has to come
  // before the links, whose names are compared with the board's.
  if (!ValidBoardName(config->board))
    return Fail(error, "\"board\" must be 1 to 30 printable characters without |, ` or @");
  if (config->outbound.empty()) return Fail(error, "\"outbound\" is empty");
  if (config->inbound.empty()) return Fail(error, "\"inbound\" is empty");
  if (!GetBool(root, "", "hub", &config->hub, error)) return false;
  const auto& fields = root.as_table();
  if (auto age = fields.find("busy_age"); age != fields.end()) {
    // The type is tested first because as_integer throws on anything else.
    if (!age->second.is_integer() || age->second.as_integer() < 60 ||
        age->second.as_integer() > 7 * 86400)
      return Fail(error, "\"busy_age\" must be a number of seconds from 60 to 604800");
    config->busy_age = age->second.as_integer();
  }
  auto links = fields.find("link");
  if (links == fields.end()) return true;  // a league of one board: it only ranks itself
  // A single-bracket [link] parses as a table, not an array, and is refused here.
  if (!links->second.is_array()) return Fail(error, "\"link\" must be [[link]] tables");
  const auto& array = links->second.as_array();
  if (array.size() > kMaxLeagueLinks)
    return Fail(error, "more than " + std::to_string(kMaxLeagueLinks) + " [[link]] tables");
  for (size_t i = 0; i < array.size(); ++i) {
    std::string where = "[[link]] " + std::to_string(i + 1) + ": ";
    if (!array[i].is_table()) return Fail(error, where + "must be a table");
    LeagueLink link;
    if (!OnlyKeys(array[i], where, {"address", "name", "secret", "hub"}, error) ||
        !GetAddress(array[i], where, &link.address, error) ||
        !GetBool(array[i], where, "hub", &link.hub, error))
      return false;
    // Presence is tested, not content, so a secret that is given but too short is a fault and
    // never counts as a link without one.
    if (array[i].as_table().count("secret")) {
      if (!GetString(array[i], where, "secret", kMaxLinkSecretLength, &link.secret, error))
        return false;
      if (link.secret.size() < kMinLinkSecretLength)
        return Fail(error, where + "\"secret\" must be at least " +
                               std::to_string(kMinLinkSecretLength) + " characters");
    }
    if (array[i].as_table().count("name")) {
      if (!GetString(array[i], where, "name", 255, &link.name, error)) return false;
      if (!ValidBoardName(link.name))
        return Fail(error, where + "\"name\" must be 1 to 30 printable characters without |, ` or @");
    }
    // Names are optional, and two absent ones would compare equal, so empty names are left out of
    // both comparisons.
    if (!link.name.empty() && SameBoardName(link.name, config->board))
      return Fail(error, where + "\"name\" is this board's own name");
    // config->links holds just the links before this one, so each pair is compared once and a link
    // never meets itself.
    for (const LeagueLink& other : config->links)
      if (!link.name.empty() && SameBoardName(link.name, other.name))
        return Fail(error, where + "\"name\" is given to two links");
    if (link.address == config->address)
      return Fail(error, where + "is this board's own address");
    // FindLink returns the first match; unique addresses keep that answer unambiguous.
    if (FindLink(*config, link.address))
      return Fail(error, where + FtnAddressText(link.address) + " is listed twice");
    config->links.push_back(link);
  }
  return true;
}

}  // namespace

// For "2:100/1" the colon is at 1 and the slash at 5, which gives zone "2", net "100" and node
// "1". Extra separators need no test of their own: "2:100/1/2" leaves the node "1/2", which
// ParseNumber refuses.
bool ParseFtnAddress(std::string_view text, FtnAddress* address, std::string* error) {
  size_t colon = text.find(':');
  size_t slash = text.find('/');
  if (colon == std::string_view::npos || slash == std::string_view::npos || slash < colon)
    return Fail(error, "must be zone:net/node");
  std::string_view node = text.substr(slash + 1);
  size_t dot = node.find('.');
  if (dot != std::string_view::npos) {
    std::string_view point = node.substr(dot + 1);
    uint16_t point_number = 0;
    // A trailing dot, as in "2:100/1.", leaves an empty point and fails here.
    if (!ParseNumber(point, 32767, &point_number)) return Fail(error, "must be zone:net/node");
    if (point_number != 0) return Fail(error, "is a point: a league board must be a node");
    node = node.substr(0, dot);
  }
  FtnAddress parsed;
  if (!ParseNumber(text.substr(0, colon), 32767, &parsed.zone) ||
      !ParseNumber(text.substr(colon + 1, slash - colon - 1), 32767, &parsed.net) ||
      !ParseNumber(node, 32767, &parsed.node))
    return Fail(error, "must be zone:net/node");
  // Zone 0 marks an address not filled in: the export replaces a mail's origin or destination that
  // has it. Net and node may be 0.
  if (parsed.zone == 0) return Fail(error, "has zone 0");
  *address = parsed;
  return true;
}

// Leading zeros are gone: "2:0100/01" comes back as "2:100/1".
std::string FtnAddressText(const FtnAddress& a) {
  return std::to_string(a.zone) + ":" + std::to_string(a.net) + "/" + std::to_string(a.node);
}

bool SameBoardName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  // tolower is undefined for negative values other than EOF, hence the casts.
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

bool ValidBoardName(std::string_view name) {
  if (name.empty() || name.size() > kMaxBoardNameLength) return false;
  if (name.front() == ' ' || name.back() == ' ') return false;
  for (char c : name) {
    // Bytes above 0x7E fail either way: as negative numbers where char is signed, by the upper
    // bound where it is not.
    if (c < 0x20 || c > 0x7E) return false;
    if (c == '|' || c == '`' || c == '@') return false;
  }
  return true;
}

bool ParseLeagueConfig(std::string_view bytes, LeagueConfig* config, std::string* error) {
  if (bytes.size() > kMaxLeagueConfigBytes)
    return Fail(error, "larger than " + std::to_string(kMaxLeagueConfigBytes) + " bytes");
  Utf8Fault fault;
  if (!IsValidUtf8(bytes, &fault))
    return Fail(error, "line " + std::to_string(fault.line) + " column " +
                           std::to_string(fault.column) + ": " + Utf8FaultText(fault));
  // NUL is valid UTF-8, so it needs its own test.
  if (bytes.find('\0') != std::string_view::npos) return Fail(error, "holds a NUL byte");
  // toml11 recurses into every nested array: thousands of "[" overflow the
  // stack.
  TomlNestingFault nesting;
  if (!TomlNestingWithin(bytes, &nesting))
    return Fail(error, "line " + std::to_string(nesting.line) + " column " +
                           std::to_string(nesting.column) + ": " + TomlNestingFaultText());
  // A dotted key such as a.b.c opens tables without any bracket, so its depth is checked
  // separately.
  if (!TomlDottedKeysWithin(bytes, &nesting))
    return Fail(error, "line " + std::to_string(nesting.line) + " column " +
                           std::to_string(nesting.column) + ": " + TomlDottedKeyFaultText());
  LeagueConfig parsed;
  // toml11 reports syntax and type faults by exception, its only way to;
  // none may leave here.
  try {
    std::istringstream in{std::string(bytes)};
    toml::value root = toml::parse(in, kLeagueConfigFile);
    if (!ReadRoot(root, &parsed, error)) return false;
  } catch (const std::exception& e) {
    std::string what = e.what();
    // toml11's message spans lines with a source excerpt; its first line
    // says what is wrong.
    what = what.substr(0, what.find('\n'));
    return Fail(error, "TOML syntax: " + what);
  }
  *config = std::move(parsed);
  return true;
}

bool LoadLeagueConfig(LeagueConfig* config, bool* found, std::string* error) {
  // One bounded read: the file is asked for at every main menu.
  std::string bytes;
  int64_t size = 0;
  if (!ReadFileHead(kLeagueConfigFile, kMaxLeagueConfigBytes, bytes, &size)) {
    *found = errno != ENOENT;
    // No message here: found being false tells the caller there is no league, and the daily pass
    // then logs nothing.
    if (!*found) return false;
    return Fail(error, std::string("cannot be read: ") + IoErrorReason(errno));
  }
  *found = true;
  // bytes holds no more than the bound, so ParseLeagueConfig could not tell that a longer file was
  // cut; the file's full size shows it.
  if (size > static_cast<int64_t>(kMaxLeagueConfigBytes))
    return Fail(error, "larger than " + std::to_string(kMaxLeagueConfigBytes) + " bytes");
  return ParseLeagueConfig(bytes, config, error);
}

// The pointer leads into config.links and holds only while that vector is unchanged. The export
// takes nullptr to mean that a queued mail's link was removed.
const LeagueLink* FindLink(const LeagueConfig& config, const FtnAddress& address) {
  for (const LeagueLink& link : config.links)
    if (link.address == address) return &link;
  return nullptr;
}
