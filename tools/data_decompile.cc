// Installed game data back to source form, the file names of both, and the
// colour conversion of the instructions.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "combat/level_file.h"
#include "combat/riddle.h"
#include "combat/target.h"
#include "community/news.h"
#include "door/cp437.h"
#include "door/game_text.h"
#include "platform/pc_colours.h"
#include "records/le_fields.h"
#include "tools/cp437_text.h"
#include "tools/data_files.h"

namespace {

std::string BaseName(const std::string& path) {
  size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// "<prefix><n><suffix>" with n a number without leading zeros.
bool NumberedName(const std::string& name, const std::string& prefix,
                  const std::string& suffix, int& n) {
  if (name.size() <= prefix.size() + suffix.size()) return false;
  if (name.compare(0, prefix.size(), prefix) != 0) return false;
  if (name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0) return false;
  std::string digits = name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
  if (digits.size() > 3 || digits[0] == '0') return false;
  for (char c : digits) {
    if (c < '0' || c > '9') return false;
  }
  n = std::stoi(digits);
  return true;
}

DataFile Classify(const std::string& path, const char* level_suffix,
                  const char* riddles, const char* laugh, const char* instruct,
                  const char* section_suffix) {
  std::string name = BaseName(path);
  int n = 0;
  if (NumberedName(name, "level", level_suffix, n) && n >= 1 && n <= kStealthLevels) {
    return {DataKind::kLevel, n};
  }
  if (name == riddles) return {DataKind::kRiddles, 0};
  if (name == laugh) return {DataKind::kLaugh, 0};
  if (name == instruct) return {DataKind::kInstructions, 0};
  if (NumberedName(name, "zel-scr.", section_suffix, n) && n <= 255) {
    return {DataKind::kTextSections, n};
  }
  return {};
}

// A TOML basic string: quotes, backslashes and control characters escaped.
std::string TomlString(std::string_view utf8) {
  std::string out = "\"";
  for (char ch : utf8) {
    unsigned char c = static_cast<unsigned char>(ch);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += ch;
    } else if (c < 0x20 || c == 0x7F) {
      char buffer[8];
      std::snprintf(buffer, sizeof buffer, "\\u%04X", c);
      out += buffer;
    } else {
      out += ch;
    }
  }
  return out + "\"";
}

template <int N>
std::string FieldText(const PString<N>& field) {
  return TomlString(Cp437ToSource(field.Get()));
}

template <typename Record>
bool SplitRecords(std::string_view bytes, const char* what, size_t record_size,
                  Record (*decode)(std::string_view), std::vector<Record>& out,
                  std::string& error) {
  if (bytes.size() % record_size != 0) {
    error = std::string(what) + " is " + std::to_string(bytes.size()) +
            " bytes, not a whole number of " + std::to_string(record_size) +
            "-byte records: the file is damaged";
    return false;
  }
  out = DecodeRecords(bytes, record_size, decode);
  return true;
}

bool DecompileLevel(int level, std::string_view bytes, std::string& out, std::string& error) {
  std::vector<Target> records;
  if (!SplitRecords(bytes, "the level file", kTargetRecordSize, DecodeTarget, records, error))
    return false;
  size_t targets = records.empty() ? 0 : records.size() - 1;
  out = "# Targets of stealth level " + std::to_string(level) + " (" + std::to_string(targets) +
        " targets).\n"
        "# Each [[target]] is one file a virus may meet. bytes is its strength, and\n"
        "# reward_bytes is added to the virus's size and maximum size when it wins.\n"
        "# defeat_line is heard when the target is overwhelmed, victory_line when\n"
        "# it kills the virus. Pipe codes such as |12 may colour the lines.\n";
  for (size_t i = 1; i < records.size(); ++i) {
    const Target& t = records[i];
    out += "\n[[target]]\n";
    out += "name = " + FieldText(t.name) + "\n";
    out += "bytes = " + std::to_string(t.bytes) + "\n";
    out += "reward_bytes = " + std::to_string(t.reward_bytes) + "\n";
    out += "defeat_line = " + FieldText(t.defeat_line) + "\n";
    out += "victory_line = " + FieldText(t.victory_line) + "\n";
  }
  return true;
}

bool DecompileRiddles(std::string_view bytes, std::string& out, std::string& error) {
  std::vector<Riddle> records;
  if (!SplitRecords(bytes, "riddles.dat", kRiddleRecordSize, DecodeRiddle, records, error))
    return false;
  out = "# The riddles asked before a virus may rise a level. Each question has\n"
        "# 1 to 10 lines of up to 80 characters; the answer is compared without\n"
        "# regard to letter case.\n";
  for (size_t i = 1; i < records.size(); ++i) {
    const Riddle& r = records[i];
    out += "\n[[riddle]]\nquestion = [\n";
    // As the game shows it: line 1, then lines up to the first short one.
    for (int k = 0; k < 10; ++k) {
      std::string line = r.question[k].Get();
      if (k > 0 && line.size() < 2) break;
      out += "  " + TomlString(Cp437ToSource(line)) + ",\n";
    }
    out += "]\n";
    out += "prompt_line = " + FieldText(r.prompt_line) + "\n";
    out += "answer = " + FieldText(r.answer) + "\n";
  }
  return true;
}

bool DecompileLaugh(std::string_view bytes, std::string& out, std::string& error) {
  std::vector<std::string> lines = SplitLines(bytes);
  long count = 0;
  if (lines.empty() || std::sscanf(lines[0].c_str(), "%ld", &count) != 1 || count < 0) {
    error = "laugh.dat does not start with the number of jokes";
    return false;
  }
  out = "# The jokes a virus hears when it laughs itself back to full size.\n"
        "# One joke a line, at most 255 characters; pipe codes colour them.\n"
        "jokes = [\n";
  for (long i = 1; i <= count && i < static_cast<long>(lines.size()); ++i) {
    out += "  " + TomlString(Cp437ToSource(lines[i])) + ",\n";
  }
  out += "]\n";
  return true;
}

// A text file's bytes as source lines, the inverse of the compiler's reading
// of a text source (CompileText), so that a file of any bytes comes back:
// - each CR LF pair is a line end (LF in the source);
// - a file that does not end in CR LF gives a source whose last line has no
//   line end;
// - a CR or LF on its own is written as its PC glyph, \u266A for CR and
//   \u25D9 for LF, as every other control byte is, so it is neither lost nor
//   taken for a line end;
// - every other byte is its code page 437 character.
std::string TextToSource(std::string_view bytes) {
  std::string out;
  for (size_t start = 0;;) {
    size_t end = bytes.find("\r\n", start);
    std::string_view line = bytes.substr(start, end == std::string_view::npos ? end : end - start);
    for (size_t run = 0; run < line.size();) {
      size_t stop = line.find_first_of("\r\n", run);
      if (stop == std::string_view::npos) stop = line.size();
      out += Cp437ToSource(line.substr(run, stop - run));
      if (stop < line.size()) AppendUtf8(out, Cp437ToUnicode(static_cast<uint8_t>(line[stop])));
      run = stop + 1;
    }
    if (end == std::string_view::npos) break;
    out += '\n';
    start = end + 2;
  }
  return out;
}

bool IsColourCode(std::string_view s, size_t i) {
  if (i + 2 > s.size()) return false;
  if (s[i] < '0' || s[i] > '9' || s[i + 1] < '0' || s[i + 1] > '9') return false;
  return (s[i] - '0') * 10 + (s[i + 1] - '0') <= 23;
}

// The one SGR sequence a colour code (0-23) becomes, given the background
// the codes before it set: it sets the whole colour, so the file looks right
// from any line on: foreground (bold for 8-15), and the background again
// when it is not black, since the reset clears it.
std::string ColourSequence(int code, int background) {
  if (code >= 16) return BackgroundSgr(code - 16);
  if (background != 0) return ColourSgr(code, background);
  std::string out = "\x1b[0;";
  if (code >= 8) out += "1;";
  return out + "3" + std::to_string(AnsiColour(code)) + "m";
}

}  // namespace

DataFile ClassifySource(const std::string& path) {
  return Classify(path, ".toml", "riddles.toml", "laugh.toml", "instruct.txt", ".txt");
}

DataFile ClassifyInstalled(const std::string& path) {
  return Classify(path, ".dat", "riddles.dat", "laugh.dat", "instruct.doc", "");
}

std::string SourceName(DataFile file) {
  switch (file.kind) {
    case DataKind::kLevel: return "level" + std::to_string(file.number) + ".toml";
    case DataKind::kRiddles: return "riddles.toml";
    case DataKind::kLaugh: return "laugh.toml";
    case DataKind::kInstructions: return "instruct.txt";
    case DataKind::kTextSections: return "zel-scr." + std::to_string(file.number) + ".txt";
    case DataKind::kNone: break;
  }
  return "";
}

std::string InstalledName(DataFile file) {
  switch (file.kind) {
    case DataKind::kLevel: return LevelFileName(file.number);
    case DataKind::kRiddles: return "riddles.dat";
    case DataKind::kLaugh: return "laugh.dat";
    case DataKind::kInstructions: return "instruct.doc";
    case DataKind::kTextSections: return "zel-scr." + std::to_string(file.number);
    case DataKind::kNone: break;
  }
  return "";
}

size_t InstalledByteLimit(DataKind kind) {
  switch (kind) {
    case DataKind::kLevel: return (static_cast<size_t>(kMostTargets) + 1) * kTargetRecordSize;
    case DataKind::kRiddles: return (kMostRiddles + 1) * kRiddleRecordSize;  // and record 0
    case DataKind::kLaugh:
    case DataKind::kInstructions:
    case DataKind::kTextSections: return kGameTextLimit;
    case DataKind::kNone: break;
  }
  return 0;
}

size_t SourceByteLimit(DataKind kind) {
  constexpr size_t kMegabyte = 1024 * 1024;
  switch (kind) {
    case DataKind::kLevel: return 16 * kMegabyte;
    // 254 riddles of 10 lines, a character at most 6 bytes ("\u0009").
    case DataKind::kRiddles: return 4 * kMegabyte;
    // A megabyte of jokes, each character at most 6 bytes of source.
    case DataKind::kLaugh: return 8 * kMegabyte;
    // A megabyte of text, each byte at most 3 bytes of UTF-8.
    case DataKind::kInstructions:
    case DataKind::kTextSections: return 4 * kMegabyte;
    case DataKind::kNone: break;
  }
  return 0;
}

std::string FormatDataError(const DataError& error) {
  std::string out = error.file;
  if (error.line > 0) out += ":" + std::to_string(error.line);
  if (error.line > 0 && error.column > 0) out += ":" + std::to_string(error.column);
  out += ": ";
  if (!error.field.empty()) out += error.field + ": ";
  return out + error.message;
}

bool DecompileFile(DataFile kind, std::string_view bytes, std::string& out, std::string& error) {
  out.clear();
  switch (kind.kind) {
    case DataKind::kLevel: return DecompileLevel(kind.number, bytes, out, error);
    case DataKind::kRiddles: return DecompileRiddles(bytes, out, error);
    case DataKind::kLaugh: return DecompileLaugh(bytes, out, error);
    case DataKind::kInstructions: out = TextToSource(AnsiToPipeCodes(bytes)); return true;
    case DataKind::kTextSections: out = TextToSource(bytes); return true;
    case DataKind::kNone: break;
  }
  error = "not a game data file (expected level<n>.dat, riddles.dat, laugh.dat, instruct.doc or zel-scr.<n>)";
  return false;
}

std::string PipeCodesToAnsi(std::string_view s) {
  std::string out;
  int background = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '|' && i + 1 < s.size() && s[i + 1] == '|') {
      out += '|';
      ++i;
    } else if (s[i] == '|' && IsColourCode(s, i + 1)) {
      int code = (s[i + 1] - '0') * 10 + (s[i + 2] - '0');
      out += ColourSequence(code, background);
      if (code >= 16) background = code - 16;
      i += 2;
    } else {
      out += s[i];
    }
  }
  return out;
}

// Exact for any bytes: PipeCodesToAnsi of the result gives them back. A
// sequence that is what a colour code becomes at that point (with the
// background the codes before it set) is written as that code; every bar is
// written "||", so that none can start a code or run into one; every other
// byte stays, ESC included (the source shows it as its PC glyph, an arrow),
// so an ANSI screen's other sequences (cursor moves, blink, a colour
// written another way) come back byte for byte.
std::string AnsiToPipeCodes(std::string_view s) {
  std::string out;
  std::string sequences[24];  // of every code, for the background now
  auto set_background = [&](int background) {
    for (int code = 0; code <= 23; ++code) sequences[code] = ColourSequence(code, background);
  };
  set_background(0);
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '|') {
      out += "||";
      continue;
    }
    int matched = -1;
    for (int code = 0; code <= 23 && s[i] == '\x1b' && matched < 0; ++code) {
      if (s.substr(i, sequences[code].size()) == sequences[code]) matched = code;
    }
    if (matched < 0) {
      out += s[i];
      continue;
    }
    char code[4];
    std::snprintf(code, sizeof code, "%02d", matched);
    out += std::string("|") + code;
    i += sequences[matched].size() - 1;
    if (matched >= 16) set_background(matched - 16);
  }
  return out;
}
