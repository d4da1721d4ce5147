/*
 * Loads the game's settings from a TOML file, checks them and writes them out again as text.
 * LoadGameSettings reads the bytes, ParseGameSettings screens them before toml11 sees them, and
 * ReadRoot then matches each key against kGameSettingBounds. A setting's index in that table also
 * picks its field in Field and its bit in set_in_file, so the three must keep the same order. The
 * result is all or nothing: one bad key or value leaves the caller's settings as they were.
 */
#include "door/game_settings.h"

#include <cerrno>
#include <cstdint>
#include <exception>
#include <sstream>
#include <toml.hpp>

#include "door/sysop_log.h"
#include "platform/files.h"
#include "platform/toml_nesting.h"
#include "platform/utf8.h"

// Keeps its initial values unless LoadGameSettingsForVisit reads a file without a fault.
GameSettings game_settings;

namespace {

// Returns false so that a check can report and leave in one statement; a null error drops the
// text.
bool Fail(std::string* error, const std::string& text) {
  if (error) *error = text;
  return false;
}

std::string At(int64_t line, int64_t column) {
  return "line " + std::to_string(line) + " column " + std::to_string(column) + ": ";
}

// The order here must follow kGameSettingBounds: ReadRoot checks a number against the bounds at an
// index and stores it through the same index.
int* Field(GameSettings& settings, size_t index) {
  int* fields[] = {&settings.battles_per_day, &settings.idle_virus_days,
                   &settings.inactivity_minutes, &settings.time_warning_minutes};
  return fields[index];
}

// Where a key stands: its value's line, and the key's column on it (toml11
// knows the value's place, not the key's).
std::string KeyAt(const std::string& key, const toml::value& value) {
  toml::source_location where = value.location();
  // The search gives a 0-based column, hence the 1 added below; a key that isn't on the value's
  // line falls back to the value's own column.
  size_t column = where.line_str().find(key);
  return At(static_cast<int>(where.line()),
            column == std::string::npos ? static_cast<int>(where.column())
                                        : static_cast<int>(column) + 1);
}

// toml11's message: a first line saying what is wrong, then excerpts of
// the source, " 4 | text" each followed by a caret line "   |   ^--- ...".
// The last excerpt is the fault's place: "line 4 column 3: TOML syntax:
// what" (without toml11's own "[error] toml::function:" prefix).
std::string TomlFaultText(const std::string& what) {
  std::istringstream in(what);
  std::string first, text, at;
  std::getline(in, first);
  int line = 0;
  size_t content = 0;
  for (std::string row; std::getline(in, row);) {
    size_t bar = row.find(" | ");
    if (bar == std::string::npos) bar = row.find(" |");
    if (bar == std::string::npos) continue;
    std::string number = row.substr(0, bar);
    number.erase(0, number.find_first_not_of(' '));
    size_t caret = row.find('^', bar);
    // A numbered row sets the line and where its text begins; a caret row has blanks before its
    // bar and is measured from there. In " 4 | a = = 1" the bar match is at 2 and the text at 5,
    // so a caret at 9 below it means column 5.
    if (!number.empty() && number.find_first_not_of("0123456789") == std::string::npos) {
      // Nine digits fit an int, so stoi can't throw out of range here, inside ParseGameSettings'
      // exception handler.
      line = std::stoi(number.substr(0, 9));
      content = bar + 3;
    } else if (number.empty() && caret != std::string::npos && line > 0 && caret >= content) {
      at = At(line, static_cast<int>(caret - content) + 1);
    }
  }
  if (first.rfind("[error] ", 0) == 0) first.erase(0, 8);
  if (first.rfind("toml::", 0) == 0 && first.find(": ") != std::string::npos) {
    first.erase(0, first.find(": ") + 2);
  }
  return at + "TOML syntax: " + first;
}

bool ReadBoardName(const toml::value& value, GameSettings* settings, std::string* error) {
  toml::source_location where = value.location();
  std::string at = At(static_cast<int>(where.line()), static_cast<int>(where.column()));
  const std::string rule = "\"board_name\" must be 1 to " + std::to_string(kMaxBoardNameChars) +
                           " printable ASCII characters without |, `, \" or \\";
  if (!value.is_string()) return Fail(error, at + rule);
  const std::string& name = value.as_string().str;
  // A space at either end is refused too. Only ASCII passes the loop below, so the byte count is
  // the character count.
  bool ok = !name.empty() && name.size() <= kMaxBoardNameChars && name.front() != ' ' &&
            name.back() != ' ';
  for (char c : name) ok = ok && c >= 0x20 && c <= 0x7E && c != '|' && c != '`' && c != '"' && c != '\\';
  if (!ok) return Fail(error, at + rule);
  settings->board_name = name;
  // The board name isn't in the bounds table and takes the bit after the table's last one.
  settings->set_in_file |= 1u << std::size(kGameSettingBounds);
  return true;
}

bool ReadRoot(const toml::value& root, GameSettings* settings, std::string* error) {
  for (const auto& [key, value] : root.as_table()) {
    if (key == "board_name") {
      if (!ReadBoardName(value, settings, error)) return false;
      continue;
    }
    size_t index = 0;
    while (index < std::size(kGameSettingBounds) && key != kGameSettingBounds[index].key) ++index;
    if (index == std::size(kGameSettingBounds))
      return Fail(error, KeyAt(key, value) + "unknown key \"" + key + "\"");
    const GameSettingBounds& bounds = kGameSettingBounds[index];
    toml::source_location where = value.location();
    std::string at = At(static_cast<int>(where.line()), static_cast<int>(where.column()));
    std::string range = " must be a whole number from " + std::to_string(bounds.low) + " to " +
                        std::to_string(bounds.high);
    if (!value.is_integer()) return Fail(error, at + "\"" + key + "\"" + range);
    toml::integer number = value.as_integer();
    // Compared at toml11's full integer width, before the cast to int could cut a huge number down
    // into the range.
    if (number < bounds.low || number > bounds.high)
      return Fail(error, at + "\"" + key + "\"" + range + ", not " + std::to_string(number));
    *Field(*settings, index) = static_cast<int>(number);
    settings->set_in_file |= 1u << index;
  }
  return true;
}

}  // namespace

bool ParseGameSettings(std::string_view bytes, GameSettings* settings, std::string* error) {
  if (bytes.size() > kMaxGameSettingsBytes)
    return Fail(error, "larger than " + std::to_string(kMaxGameSettingsBytes) + " bytes");
  Utf8Fault fault;
  if (!IsValidUtf8(bytes, &fault)) return Fail(error, At(fault.line, fault.column) + Utf8FaultText(fault));
  if (bytes.find('\0') != std::string_view::npos) return Fail(error, "holds a NUL byte");
  TomlNestingFault nesting;
  if (!TomlNestingWithin(bytes, &nesting))
    return Fail(error, At(nesting.line, nesting.column) + TomlNestingFaultText());
  // A long dotted key would cost toml11 seconds at every visit's start.
  if (!TomlDottedKeysWithin(bytes, &nesting))
    return Fail(error, At(nesting.line, nesting.column) + TomlDottedKeyFaultText());
  // Filled apart from *settings, because ReadRoot may have stored some keys before it meets a bad
  // one.
  GameSettings parsed;
  // toml11 reports syntax faults by exception; none may leave here.
  try {
    std::istringstream in{std::string(bytes)};
    toml::value root = toml::parse(in, kGameSettingsFile);
    if (!ReadRoot(root, &parsed, error)) return false;
  } catch (const std::exception& e) {
    return Fail(error, TomlFaultText(e.what()));
  }
  *settings = parsed;
  return true;
}

bool LoadGameSettings(GameSettings* settings, bool* found, std::string* error,
                      const std::string& dir) {
  std::string bytes;
  int64_t size = 0;
  std::string path = dir.empty() ? kGameSettingsFile : dir + "/" + kGameSettingsFile;
  // Asks for one byte over the limit, so an oversized file fails the size check in
  // ParseGameSettings instead of being parsed cut short.
  if (!ReadFileHead(path, kMaxGameSettingsBytes + 1, bytes, &size)) {
    *found = errno != ENOENT;
    // A missing file is no fault: false with *found false, and error left untouched.
    if (!*found) return false;
    return Fail(error, "cannot be read: " + IoErrorReason(errno));
  }
  *found = true;
  return ParseGameSettings(bytes, settings, error);
}

void LoadGameSettingsForVisit() {
  bool found = false;
  std::string error;
  // A missing file passes silently; a faulty one is logged and the visit goes on. The error can
  // quote a key from the file, hence LogSafeText.
  if (!LoadGameSettings(&game_settings, &found, &error) && found) {
    LogEvent(std::string(kGameSettingsFile) + ": " + LogSafeText(error) +
             " (the game's own settings are used)");
  }
}

std::string GameSettingsText(const GameSettings& settings) {
  std::string text;
  // Field hands out a pointer to non-const, so it needs a copy.
  GameSettings copy = settings;
  for (size_t i = 0; i < std::size(kGameSettingBounds); ++i) {
    std::string line = std::string(kGameSettingBounds[i].key) + " = " +
                       std::to_string(*Field(copy, i));
    // Lines the remarks up at column 28 with at least one blank before them: 20 characters are
    // padded to 28, 30 to 31.
    line.resize(std::max<size_t>(line.size() + 1, 28), ' ');
    bool set = (settings.set_in_file & (1u << i)) != 0;
    if (set) {
      line += "# set in zelvina.toml";
    } else if (i == 1) {
      line += "# the game's own rule: 15 days within a month, or from the 14th";
    } else {
      line += "# the game's own";
    }
    text += line + "\n";
  }
  bool named = (settings.set_in_file & (1u << std::size(kGameSettingBounds))) != 0;
  if (named) {
    // No escaping is needed, since ReadBoardName refuses quotes and backslashes.
    std::string line = "board_name = \"" + settings.board_name + "\"";
    line.resize(std::max<size_t>(line.size() + 1, 28), ' ');
    text += line + "# set in zelvina.toml\n";
  } else {
    text += "# board_name unset: the bulletins name no board\n";
  }
  return text;
}
