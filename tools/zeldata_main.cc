// zeldata: the sysop's tool for the game's data files.
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "community/mail.h"
#include "door/game_settings.h"
#include "door/sysop_log.h"
#include "platform/files.h"
#include "platform/version.h"
#include "tools/data_dir.h"
#include "tools/league_command.h"
#include "tools/listings.h"
#include "tools/player_repair.h"
#include "tools/season_reset.h"

namespace {

// The usage: on standard error after a wrong command line, on standard
// output for --help.
void Usage(FILE* out = stderr) {
  std::fputs(
      "Usage:\n"
      "  zeldata compile SOURCE-DIR GAME-DIR   compile every source into a game directory\n"
      "  zeldata compile SOURCE-FILE OUT-FILE  compile one source (level3.toml, riddles.toml,\n"
      "                                        laugh.toml, instruct.txt, zel-scr.1.txt)\n"
      "  zeldata decompile [-f] GAME-DIR SOURCE-DIR\n"
      "                                        turn an installation's data back into sources\n"
      "  zeldata decompile GAME-FILE [OUT-FILE] one file back to source (to standard output)\n"
      "  zeldata scores [-a] [scores.dat]      list the players (-a: free slots too)\n"
      "  zeldata mail [-a] [mail.dat]          list the waiting mail (-a: read messages too)\n"
      "  zeldata rename NAME NEWNAME [scores.dat]\n"
      "                                        give a virus a new name (safe while nodes play)\n"
      "  zeldata delete NAME [scores.dat]      delete a virus (safe while nodes play)\n"
      "  zeldata settings [DIR]                print the settings in force (zelvina.toml)\n"
      "  zeldata reset [DIR]                   a new season: the players, mail, news and\n"
      "                                        league state moved to season-DATE/ (no node\n"
      "                                        may be in play)\n",
      out);
  std::fputs(LeagueUsage(), out);
  std::fputs(
      "  zeldata --help                        this text\n"
      "  zeldata --version                     the version\n",
      out);
}

bool IsDirectory(const std::string& path) {
  // The overload with an error code does not throw. A path that is missing or cannot be examined
  // counts as no directory, so the callers go on to treat it as a single file, whose own error is
  // then shown.
  std::error_code ec;
  return std::filesystem::is_directory(path, ec);
}

// Every line zeldata shows can hold what others wrote (a virus name, a
// file name, a mail line): nothing in it may act on the sysop's terminal.
void Say(FILE* out, const std::string& line) {
  std::string shown = ForSysopTerminal(line, ::fileno(out));
  std::fwrite(shown.data(), 1, shown.size(), out);
}

int Report(const std::vector<std::string>& messages, bool ok) {
  for (const std::string& m : messages) Say(stderr, "zeldata: " + m + "\n");
  return ok ? 0 : 1;
}

int Compile(const std::vector<std::string>& args) {
  if (args.size() != 2) return Usage(), 2;
  std::vector<std::string> messages;
  // Report takes the list by reference, and its body runs only after CompileDirectory has
  // returned, so it sees the messages added during that call. Taking the list by value could copy
  // it while still empty.
  if (IsDirectory(args[0])) return Report(messages, CompileDirectory(args[0], args[1], messages));
  std::string message;
  bool ok = CompileOneFile(args[0], args[1], message);
  if (!ok) messages.push_back(message);
  return Report(messages, ok);
}

int Decompile(std::vector<std::string> args) {
  bool force = !args.empty() && args[0] == "-f";
  if (force) args.erase(args.begin());
  if (args.empty() || args.size() > 2) return Usage(), 2;
  std::vector<std::string> messages;
  if (IsDirectory(args[0])) {
    if (args.size() != 2) return Usage(), 2;
    return Report(messages, DecompileDirectory(args[0], args[1], force, messages));
  }
  std::string source, message;
  if (!DecompileOneFile(args[0], source, message)) return Report({message}, false);
  if (args.size() == 1) {
    std::fwrite(source.data(), 1, source.size(), stdout);
    return 0;
  }
  if (!WriteOutputFile(args[1], source, message)) return Report({message}, false);
  return 0;
}

// mail.dat as the game reads it: its first kMailSlots slots, the rest (a
// damaged or runaway file) said and left unread.
bool ReadMailFile(const std::string& path, std::string& bytes, std::string& message) {
  int64_t size = 0;
  if (!ReadFileHead(path, static_cast<size_t>(kMailSlots * kMailRecordSize), bytes, &size)) {
    message = path + ": cannot read: " + IoErrorReason(errno);
    return false;
  }
  if (size > static_cast<int64_t>(bytes.size())) Say(stderr, "zeldata: " + MailSlotsIgnoredText(size) + "\n");
  return true;
}

int List(std::vector<std::string> args, const char* default_name,
         std::string (*list)(std::string_view, bool),
         bool (*read)(const std::string&, std::string&, std::string&)) {
  bool all = !args.empty() && args[0] == "-a";
  if (all) args.erase(args.begin());
  if (args.size() > 1) return Usage(), 2;
  std::string path = args.empty() ? default_name : args[0];
  std::string bytes, message;
  if (!read(path, bytes, message)) return Report({message}, false);
  Say(stdout, list(bytes, all));
  return 0;
}

// A change zeldata made, in the sysop log of the game directory that holds
// the changed file. The message's names are already shown as UTF-8 text
// without control bytes (Cp437ToSource), their colour codes kept.
void LogChange(const std::string& changed_file, const std::string& message) {
  std::string dir = std::filesystem::path(changed_file).parent_path().string();
  std::string prefix = dir.empty() ? "" : dir + "/";
  AppendLogLine(prefix + kSysopLogFile, prefix + kSysopLogRolled, kSysopLogRollSize,
                SysopLogLine(NowLocal(), "zeldata", message));
}

// The settings of the game in dir ("" for here), so that the bulletins a
// command rewrites name that game's board. A bad zelvina.toml leaves the
// game's own values, as a visit does; `zeldata settings` says what is wrong.
void UseGameSettingsOf(const std::string& dir) {
  bool found = false;
  std::string error;
  LoadGameSettings(&game_settings, &found, &error, dir);
}

// rename and delete: NAME is matched without colour codes, in any case.
int Repair(const std::vector<std::string>& args, size_t names) {
  if (args.size() != names && args.size() != names + 1) return Usage(), 2;
  std::string path = args.size() > names ? args[names] : "scores.dat";
  UseGameSettingsOf(std::filesystem::path(path).parent_path().string());
  std::string message;
  bool done = names == 2 ? RenameVirus(path, args[0], args[1], message)
                         : DeleteVirus(path, args[0], message);
  if (!done) return Report({message}, false);
  LogChange(path, message);
  Say(stdout, "zeldata: " + message + "\n");
  return 0;
}

// Commands on a whole game directory take it as their one optional
// argument and run in it. -1 when there, else the exit code.
int EnterGameDirectory(const std::vector<std::string>& args) {
  if (args.size() > 1) return Usage(), 2;
  if (args.size() == 1) {
    std::error_code ec;
    std::filesystem::current_path(args[0], ec);
    if (ec) return Report({args[0] + ": " + ec.message()}, false);
  }
  return -1;
}

// reset [DIR]: a new season.
int Reset(const std::vector<std::string>& args) {
  if (int code = EnterGameDirectory(args); code >= 0) return code;
  std::string message;
  if (!ResetSeason(message)) return Report({message}, false);
  LogChange(".", message);  // the log of the game directory entered
  std::printf("zeldata: %s\n", message.c_str());
  return 0;
}

// settings [DIR]: the values in force for the game in DIR (or here).
int Settings(const std::vector<std::string>& args) {
  if (int code = EnterGameDirectory(args); code >= 0) return code;
  GameSettings settings;
  bool found = false;
  std::string error;
  const bool bad = !LoadGameSettings(&settings, &found, &error) && found;
  if (bad) {
    // What a visit does with it: the game's own values, and a log line.
    Report({std::string(kGameSettingsFile) + ": " + LogSafeText(error) +
            " (the game plays with its own settings)"},
           false);
  }
  std::string text = GameSettingsText(bad ? GameSettings() : settings);
  std::fwrite(text.data(), 1, text.size(), stdout);
  return bad ? 1 : 0;
}

// The one line of a run that ran out of memory (a huge file listed, say).
void ReportFatal(const std::string& line) { Say(stderr, "zeldata: " + line + "\n"); }

}  // namespace

int main(int argc, char** argv) {
  fatal_report_hook = ReportFatal;
  SetLogProgram("zeldata");
  EndProgramWhenOutOfMemory();
  if (argc < 2) return Usage(), 2;
  std::string command = argv[1];
  std::vector<std::string> args(argv + 2, argv + argc);
  if (command == "--help" && args.empty()) return Usage(stdout), 0;
  if (command == "--version" && args.empty()) {
    std::printf("zeldata %s\n", kGameVersion);
    return 0;
  }
  if (command == "compile") return Compile(args);
  if (command == "decompile") return Decompile(args);
  if (command == "scores") return List(args, "scores.dat", ListScores, ReadPlayerFileForTool);
  if (command == "mail") return List(args, "mail.dat", ListMail, ReadMailFile);
  if (command == "rename") return Repair(args, 2);
  if (command == "settings") return Settings(args);
  if (command == "reset") return Reset(args);
  if (command == "delete") return Repair(args, 1);
  if (command == "league") {
    int code = LeagueCommand(args);
    if (code == 2) std::fprintf(stderr, "Usage:\n%s", LeagueUsage());
    return code;
  }
  Usage();
  return 2;
}
