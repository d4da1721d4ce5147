// Sources to installed game data: the TOML tables (targets, riddles,
// jokes) and the two text files.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <limits>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <toml.hpp>

#include "combat/level_file.h"
#include "combat/riddle.h"
#include "combat/target.h"
#include "door/door.h"
#include "platform/toml_nesting.h"
#include "platform/utf8.h"
#include "tools/cp437_text.h"
#include "tools/data_files.h"

namespace {

using TomlValue = toml::value;

// toml11 counts a value's line from the start of the source each time it
// is asked, so a compile asks only for the line of the one fault it
// reports: asking for every field's would make it quadratic in the entries.
int LineOf(const TomlValue& v) { return static_cast<int>(v.location().line()); }

// Where a fault is: a source line, or a value whose line is looked up only
// when the fault is reported.
struct At {
  At(int line) : line(line) {}
  At(const TomlValue& value) : value(&value) {}
  int Line() const { return value ? LineOf(*value) : line; }

  int line = 0;
  const TomlValue* value = nullptr;
};

struct Reader {
  std::string file;
  DataError* error;

  bool Fail(At at, const std::string& field, const std::string& message) {
    *error = {file, at.Line(), 0, field, message};
    return false;
  }
};

// A string value converted to code page 437: at most max_bytes long and on
// one line.
bool ConvertText(Reader& r, const TomlValue& v, const std::string& field,
                 size_t max_bytes, std::string& out) {
  if (!v.is_string()) return r.Fail(v, field, "must be a string");
  int64_t column = 0;
  if (!SourceToCp437(v.as_string().str, out, column)) {
    return r.Fail(v, field,
                  "character " + std::to_string(column) +
                      " is not in code page 437");
  }
  if (out.find_first_of("\r\n") != std::string::npos) {
    return r.Fail(v, field, "must be a single line");
  }
  if (out.size() > max_bytes) {
    return r.Fail(v, field,
                  "is " + std::to_string(out.size()) + " characters, at most " +
                      std::to_string(max_bytes) + " fit");
  }
  return true;
}

// The local screen moves to the next row after its 80th column, so a line
// of 80 would leave an empty row under it: 79 columns is what never wraps.
constexpr int kScreenColumns = 79;

// Refuses a line `width` columns wide when more than `columns` fit; `where`
// follows the width in the message and `hint` ends it.
bool FitsColumns(Reader& r, At at, const std::string& field, int width,
                 int columns = kScreenColumns, const char* where = "", const char* hint = "") {
  if (width <= columns) return true;
  return r.Fail(at, field, "would wrap: " + std::to_string(width) + " columns" + where +
                                 ", at most " + std::to_string(columns) + " fit" + hint);
}

// Refuses a text that wraps where the game shows it: shown is the text as
// the game writes it from column 1 (with the game's own words around it).
bool FitsScreen(Reader& r, At at, const std::string& field, const std::string& shown,
                int columns = kScreenColumns) {
  int widest = 0;
  for (int width : ShownLineWidths(shown)) widest = std::max(widest, width);
  return FitsColumns(r, at, field, widest, columns, " where the game shows it",
                     " (break it at a word with |CR, or shorten it)");
}

// A required text field of a table.
bool GetText(Reader& r, const TomlValue& table, const std::string& key,
             size_t max_bytes, std::string& out) {
  const auto& t = table.as_table();
  auto it = t.find(key);
  if (it == t.end()) return r.Fail(table, key, "missing");
  return ConvertText(r, it->second, key, max_bytes, out);
}

bool GetInt32(Reader& r, const TomlValue& table, const std::string& key,
              int64_t min, int32_t& out) {
  const auto& t = table.as_table();
  auto it = t.find(key);
  if (it == t.end()) return r.Fail(table, key, "missing");
  const TomlValue& v = it->second;
  if (!v.is_integer()) return r.Fail(v, key, "must be a whole number");
  int64_t n = v.as_integer();
  if (n < min || n > std::numeric_limits<int32_t>::max()) {
    return r.Fail(v, key,
                  "must be from " + std::to_string(min) + " to " +
                      std::to_string(std::numeric_limits<int32_t>::max()));
  }
  out = static_cast<int32_t>(n);
  return true;
}

// Typing mistakes in a key would silently drop a field: refuse unknown keys.
bool OnlyKeys(Reader& r, const TomlValue& table,
              std::initializer_list<const char*> keys) {
  for (const auto& [key, value] : table.as_table()) {
    bool known = false;
    for (const char* k : keys) known = known || key == k;
    if (!known) return r.Fail(value, key, "unknown field");
  }
  return true;
}

// The array of tables under key ([[target]], [[riddle]]).
bool GetTables(Reader& r, const TomlValue& root, const std::string& key,
               const std::vector<TomlValue>*& out) {
  if (!OnlyKeys(r, root, {key.c_str()})) return false;
  const auto& t = root.as_table();
  auto it = t.find(key);
  if (it == t.end()) return r.Fail(0, key, "no [[" + key + "]] entries");
  if (!it->second.is_array()) return r.Fail(it->second, key, "must be [[" + key + "]] tables");
  out = &it->second.as_array();
  for (const auto& entry : *out) {
    if (!entry.is_table()) return r.Fail(entry, key, "must be [[" + key + "]] tables");
  }
  if (out->empty()) return r.Fail(it->second, key, "holds no entries");
  return true;
}

void AppendRecord(std::string& out, const Target& record) { out += EncodeTarget(record); }
void AppendRecord(std::string& out, const Riddle& record) { out += EncodeRiddle(record); }

// The key a source line sets ("bytes = 1O" gives "bytes"), so that a
// syntax fault names its field as the other faults do; "" when the line
// sets none.
std::string FieldOnLine(std::string_view source, int line) {
  size_t start = 0;
  for (int n = 1; n < line && start != std::string_view::npos; ++n) {
    start = source.find('\n', start);
    if (start != std::string_view::npos) ++start;
  }
  if (start == std::string_view::npos || line < 1) return "";
  std::string_view text = source.substr(start, source.find('\n', start) - start);
  size_t equals = text.find('=');
  if (equals == std::string_view::npos) return "";
  std::string_view key = text.substr(0, equals);
  while (!key.empty() && (key.front() == ' ' || key.front() == '\t')) key.remove_prefix(1);
  while (!key.empty() && (key.back() == ' ' || key.back() == '\t')) key.remove_suffix(1);
  for (char c : key)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-')) return "";
  return std::string(key);
}

bool ParseToml(Reader& r, std::string_view source, TomlValue& root) {
  std::istringstream in{std::string(source)};
  // toml11 reports syntax faults by exception; this is its only way to.
  try {
    root = toml::parse(in, r.file);
  } catch (const toml::exception& e) {
    std::string what = e.what();
    int line = static_cast<int>(e.location().line());
    return r.Fail(line, FieldOnLine(source, line), "TOML syntax: " + what);
  } catch (const std::exception& e) {
    return r.Fail(0, "", std::string("TOML syntax: ") + e.what());
  }
  return true;
}

// Parses a source of [[key]] tables and writes the record 0 that the game
// never uses, all zero bytes.
template <typename Record>
bool BeginRecords(Reader& r, std::string_view source, const std::string& key,
                  TomlValue& root, const std::vector<TomlValue>*& tables, std::string& out) {
  if (!ParseToml(r, source, root) || !GetTables(r, root, key, tables)) return false;
  AppendRecord(out, Record{});
  return true;
}

bool CompileLevel(Reader& r, std::string_view source, std::string& out) {
  TomlValue root;
  const std::vector<TomlValue>* targets = nullptr;
  if (!BeginRecords<Target>(r, source, "target", root, targets, out)) return false;
  if (targets->size() > static_cast<size_t>(kMostTargets)) {
    return r.Fail((*targets)[kMostTargets], "target",
                  "at most " + std::to_string(kMostTargets) + " targets are drawn from a level file");
  }
  Target record;
  for (const auto& t : *targets) {
    record = {};
    std::string name, defeat, victory;
    if (!OnlyKeys(r, t, {"name", "bytes", "reward_bytes", "defeat_line", "victory_line"}) ||
        !GetText(r, t, "name", 255, name) ||
        !GetInt32(r, t, "bytes", 1, record.bytes) ||
        !GetInt32(r, t, "reward_bytes", 0, record.reward_bytes) ||
        !GetText(r, t, "defeat_line", 255, defeat) ||
        !GetText(r, t, "victory_line", 255, victory)) {
      return false;
    }
    const auto& fields = t.as_table();
    if (name.empty()) return r.Fail(fields.at("name"), "name", "must not be empty");
    // The name is shown inside the fight's lines, the widest being
    // "You successfully enhance <10 digits> bytes of <name>."; the lines
    // between double quotes after the fight.
    if (!FitsScreen(r, fields.at("name"), "name", name, kScreenColumns - 46) ||
        !FitsScreen(r, fields.at("defeat_line"), "defeat_line", "\"" + defeat + "\"") ||
        !FitsScreen(r, fields.at("victory_line"), "victory_line", "\"" + victory + "\"")) {
      return false;
    }
    record.name.Set(name);
    record.defeat_line.Set(defeat);
    record.victory_line.Set(victory);
    AppendRecord(out, record);
  }
  return true;
}

// The answer is typed through a line input that takes only the printable
// ASCII characters and compares without trimming.
bool CheckAnswer(Reader& r, const TomlValue& t, const std::string& answer) {
  const TomlValue& at = t.as_table().at("answer");
  if (answer.empty()) return r.Fail(at, "answer", "must not be empty");
  for (unsigned char c : answer) {
    if (c < 0x20 || c > 0x7E) return r.Fail(at, "answer", "can only hold characters a caller can type (printable ASCII)");
  }
  if (answer.front() == ' ' || answer.back() == ' ') {
    return r.Fail(at, "answer", "must not start or end with a space");
  }
  return true;
}

bool CompileRiddles(Reader& r, std::string_view source, std::string& out) {
  TomlValue root;
  const std::vector<TomlValue>* riddles = nullptr;
  if (!BeginRecords<Riddle>(r, source, "riddle", root, riddles, out)) return false;
  if (riddles->size() > static_cast<size_t>(kMostRiddles))
    return r.Fail((*riddles)[kMostRiddles], "riddle",
                  "at most " + std::to_string(kMostRiddles) + " riddles fit in riddles.dat");
  Riddle record;
  for (const auto& t : *riddles) {
    record = {};
    if (!OnlyKeys(r, t, {"question", "prompt_line", "answer"})) return false;
    const auto& table = t.as_table();
    auto q = table.find("question");
    if (q == table.end()) return r.Fail(t, "question", "missing");
    if (!q->second.is_array()) return r.Fail(q->second, "question", "must be a list of lines");
    const auto& lines = q->second.as_array();
    if (lines.empty() || lines.size() > 10) return r.Fail(q->second, "question", "must have 1 to 10 lines");
    for (size_t i = 0; i < lines.size(); ++i) {
      std::string field = "question line " + std::to_string(i + 1);
      std::string text;
      if (!ConvertText(r, lines[i], field, 80, text)) return false;
      // Question lines are sent as they are, without codes.
      if (!FitsColumns(r, lines[i], field, static_cast<int>(text.size()))) return false;
      // The game stops at the first line after line 1 shorter than 2.
      if (i > 0 && text.size() < 2) {
        return r.Fail(lines[i], field,
                      "would end the riddle early: lines after the first need 2 or more characters");
      }
      record.question[i].Set(text);
    }
    std::string prompt, answer;
    if (!GetText(r, t, "prompt_line", 50, prompt) ||
        !GetText(r, t, "answer", 50, answer) || !CheckAnswer(r, t, answer)) {
      return false;
    }
    record.prompt_line.Set(prompt);
    record.answer.Set(answer);
    AppendRecord(out, record);
  }
  return true;
}

bool CompileLaugh(Reader& r, std::string_view source, std::string& out) {
  TomlValue root;
  if (!ParseToml(r, source, root)) return false;
  if (!OnlyKeys(r, root, {"jokes"})) return false;
  const auto& t = root.as_table();
  auto it = t.find("jokes");
  if (it == t.end()) return r.Fail(0, "jokes", "missing");
  if (!it->second.is_array()) return r.Fail(it->second, "jokes", "must be a list of strings");
  const auto& jokes = it->second.as_array();
  if (jokes.empty()) return r.Fail(it->second, "jokes", "holds no jokes");
  std::string body;
  for (size_t i = 0; i < jokes.size(); ++i) {
    std::string field = "joke " + std::to_string(i + 1);
    std::string text;
    if (!ConvertText(r, jokes[i], field, 255, text)) return false;
    if (text.empty()) return r.Fail(jokes[i], field, "must not be empty");
    // The game shows a joke as a line of its own after a colour code.
    if (!FitsScreen(r, jokes[i], field, "|13" + text)) return false;
    body += text + "\r\n";
  }
  out = std::to_string(jokes.size()) + "\r\n" + body;
  return true;
}

// A text source: UTF-8 lines to code page 437 bytes. The decompiler's
// TextToSource is the other half; together they keep any bytes:
// - each line end of the source (LF, or CR LF from a Windows editor) is a
//   CR LF in the file, and a last line without a line end gets none;
// - a CR or LF that is not a CR LF pair in the file is written in the
//   source as its PC glyph (\u266A for CR, \u25D9 for LF), as every other
//   control byte is, and the glyph becomes the byte again;
// - a byte order mark at the start is the editor's, not text.
// line_starts gets the offset in out where each source line begins.
bool CompileText(Reader& r, std::string_view source, std::string& out,
                 std::vector<size_t>& line_starts) {
  size_t start = 0;
  if (source.substr(0, 3) == "\xEF\xBB\xBF") start = 3;
  while (start < source.size()) {
    size_t end = source.find('\n', start);
    bool ended = end != std::string_view::npos;
    if (!ended) end = source.size();
    std::string_view line = source.substr(start, end - start);
    if (ended && !line.empty() && line.back() == '\r') line.remove_suffix(1);
    line_starts.push_back(out.size());
    std::string bytes;
    int64_t column = 0;
    if (!SourceToCp437(line, bytes, column)) {
      return r.Fail(static_cast<int>(line_starts.size()), "",
                    "character " + std::to_string(column) + " is not in code page 437");
    }
    out += bytes;
    if (ended) out += "\r\n";
    start = end + 1;
  }
  return true;
}

// One line of a compiled text as it is shown, with the source line it came
// from.
struct ShownLine {
  int source_line;
  std::string_view bytes;
};

// The lines of a compiled text, cut at each line_end. The text-section
// reader cuts at LF and drops a CR before it, so a lone LF starts a line
// there; instruct.doc goes to the terminal as it is, where a lone LF moves
// down without going back to column 1, so its lines are cut at CR LF only.
std::vector<ShownLine> SplitShownLines(std::string_view text, const std::vector<size_t>& line_starts,
                                       std::string_view line_end) {
  std::vector<ShownLine> lines;
  size_t source_index = 0;
  for (size_t start = 0; start < text.size();) {
    size_t end = text.find(line_end, start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    if (line_end == "\n" && !line.empty() && line.back() == '\r') line.remove_suffix(1);
    while (source_index + 1 < line_starts.size() && line_starts[source_index + 1] <= start) ++source_index;
    lines.push_back({static_cast<int>(source_index) + 1, line});
    start = end + line_end.size();
  }
  return lines;
}

// The columns an instructions line takes on the caller's screen: the bytes
// less the ANSI sequences (ESC [ parameters final) it holds.
int AnsiLineWidth(std::string_view line) {
  int width = 0;
  for (size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '\x1b' && i + 1 < line.size() && line[i + 1] == '[') {
      i += 2;
      while (i < line.size() && !(line[i] >= 0x40 && line[i] <= 0x7E)) ++i;
    } else {
      ++width;
    }
  }
  return width;
}

// instruct.doc is ANSI text sent as it is: a line with its colour codes as
// ANSI must fit the screen.
bool CompileInstructions(Reader& r, std::string_view source, std::string& out) {
  std::string text;
  std::vector<size_t> line_starts;
  if (!CompileText(r, source, text, line_starts)) return false;
  for (const ShownLine& line : SplitShownLines(text, line_starts, "\r\n")) {
    if (!FitsColumns(r, line.source_line, "", AnsiLineWidth(PipeCodesToAnsi(line.bytes)))) return false;
  }
  out = PipeCodesToAnsi(text);
  return true;
}

// A text-section file: the game reads lines of at most 255 characters and
// shows the lines of its sections through the pipe-code writer, not the
// lines before the first section or the "@" lines that name them.
bool CompileSections(Reader& r, std::string_view source, std::string& out) {
  std::string text;
  std::vector<size_t> line_starts;
  if (!CompileText(r, source, text, line_starts)) return false;
  bool shown = false;
  for (const ShownLine& line : SplitShownLines(text, line_starts, "\n")) {
    if (line.bytes.size() > 255) {
      return r.Fail(line.source_line, "", "line is " + std::to_string(line.bytes.size()) +
                                              " characters, the game reads at most 255");
    }
    if (!line.bytes.empty() && line.bytes[0] == '@') {
      shown = true;
    } else if (shown && !FitsScreen(r, line.source_line, "", std::string(line.bytes))) {
      return false;
    }
  }
  out = std::move(text);
  return true;
}

}  // namespace

bool CompileSource(DataFile kind, std::string_view source, const std::string& file_name,
                   std::string& out, DataError& error) {
  Reader r{file_name, &error};
  out.clear();
  // toml11 reads past its buffer on some malformed UTF-8 (a bad byte in a
  // literal string): no source reaches a parser before this check.
  Utf8Fault fault;
  if (!IsValidUtf8(source, &fault)) {
    error = {file_name, fault.line, fault.column, "", Utf8FaultText(fault)};
    return false;
  }
  // toml11 recurses into every nested array: thousands of "[" overflow the
  // stack. (The texts are no TOML: their brackets are the sysop's art.)
  const bool toml = kind.kind == DataKind::kLevel || kind.kind == DataKind::kRiddles ||
                    kind.kind == DataKind::kLaugh;
  TomlNestingFault nesting;
  if (toml && !TomlNestingWithin(source, &nesting)) {
    error = {file_name, nesting.line, nesting.column, "", TomlNestingFaultText()};
    return false;
  }
  // Nor does one read a key of thousands of dotted parts in linear time.
  if (toml && !TomlDottedKeysWithin(source, &nesting)) {
    error = {file_name, nesting.line, nesting.column, "", TomlDottedKeyFaultText()};
    return false;
  }
  bool compiled = false;
  switch (kind.kind) {
    case DataKind::kLevel: compiled = CompileLevel(r, source, out); break;
    case DataKind::kRiddles: compiled = CompileRiddles(r, source, out); break;
    case DataKind::kLaugh: compiled = CompileLaugh(r, source, out); break;
    case DataKind::kInstructions: compiled = CompileInstructions(r, source, out); break;
    case DataKind::kTextSections: compiled = CompileSections(r, source, out); break;
    case DataKind::kNone:
      return r.Fail(0, "", "not a game data source (expected level<n>.toml, riddles.toml, laugh.toml, instruct.txt or zel-scr.<n>.txt)");
  }
  // The game reads only so much of a text file: what lies past it would
  // never be shown.
  if (compiled && out.size() > InstalledByteLimit(kind.kind)) {
    return r.Fail(0, "", "would make " + InstalledName(kind) + " " + std::to_string(out.size()) +
                             " bytes; the game reads at most " +
                             std::to_string(InstalledByteLimit(kind.kind)));
  }
  return compiled;
}
