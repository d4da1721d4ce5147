// The frame of a visit: the command line, the door layer's start, the title,
// the main loop and the farewell.
#include "shell/entry.h"

#include <unistd.h>

#include <algorithm>
#include <functional>
#include <cstdio>
#include <string>
#include <vector>

#include "community/news.h"
#include "door/door.h"
#include "door/game_settings.h"
#include "door/drop_files.h"
#include "door/local_console.h"
#include "door/node_client.h"
#include "door/node_socket.h"
#include "door/sysop_log.h"
#include "league/league_screens.h"
#include "platform/files.h"
#include "platform/version.h"
#include "records/bulletins.h"
#include "records/game.h"
#include "records/player.h"
#include "records/ranking.h"
#include "shell/main_menu.h"
#include "shell/maintenance.h"
#include "shell/new_player.h"

namespace {

// The logo: the game's name in slime-green blocks, dripping.
const char* const kLogo[11] = {
    "                |02\xDC\xDC\xDC\xDC\xDC\xDC\xDC\xDC\xDC\xDC\xDC\xDC\xDC\xDC\xDC\xDC\xDC\xDC\xDC\xDC\xDC\xDC\xDC\xDC\xDC\xDC\xDC\xDC\xDC\xDC\xDC\xDC\xDC\xDC\xDC\xDC\xDC\xDC\xDC\xDC\xDC\xDC\xDC\xDC\xDC\xDC\xDC",
    "                |10\xDB\xDB\xDB\xDB\xDB  \xDB\xDB\xDB\xDB\xDB  \xDB      \xDB   \xDB  \xDB\xDB\xDB\xDB\xDB  \xDB   \xDB   \xDB\xDB\xDB",
    "                |10    \xDB  \xDB      \xDB      \xDB   \xDB    \xDB    \xDB\xDB  \xDB  \xDB   \xDB",
    "                |10   \xDB   \xDB      \xDB      \xDB   \xDB    \xDB    \xDB \xDB \xDB  \xDB   \xDB",
    "                |02  \xDB    \xDB\xDB\xDB\xDB   \xDB      \xDB   \xDB    \xDB    \xDB \xDB \xDB  \xDB\xDB\xDB\xDB\xDB",
    "                |02 \xDB     \xDB      \xDB       \xDB \xDB     \xDB    \xDB  \xDB\xDB  \xDB   \xDB",
    "                |02\xDB      \xDB      \xDB       \xDB \xDB     \xDB    \xDB   \xDB  \xDB   \xDB",
    "                |02\xDB\xDB\xDB\xDB\xDB  \xDB\xDB\xDB\xDB\xDB  \xDB\xDB\xDB\xDB\xDB    \xDB    \xDB\xDB\xDB\xDB\xDB  \xDB   \xDB  \xDB   \xDB",
    "                |02\xDF \xDF \xDF   \xDF \xDF   \xDF \xDF \xDF         \xDF \xDF \xDF         \xDF   \xDF",
    "                |02\xB2   \xB2   \xB2       \xB2           \xB2   \xB2",
    "                |08\xB0       \xB0       \xB0               \xB0",
};

const char* StartErrorText(uint8_t result) {
  switch (result) {
    case 1: return "ERROR: Drop file not found.";
    case 2: return "ERROR: Error reading drop file";
    case 3: return "ERROR: Unknown drop file type";
    case 4: return "ERROR: Unable to open communications port";
    default: return nullptr;
  }
}

// The usage: on standard output for a start with no argument at all (a
// sysop trying the program at a prompt); after a command line that is
// wrong on standard error, since standard output may be a caller's line.
void PrintUsage(FILE* out = stdout) {
  std::fputs("Example : zelvina /bbs/node1/DORINFO1.DEF\n"
             "          zelvina /bbs/node1/DOOR.SYS\n"
             "          zelvina /bbs/node1/CHAIN.TXT\n"
             "Local mode: zelvina -L\n"
             "Node number: zelvina -N 3 /bbs/node3/DOOR.SYS\n"
             "Caller's character set: zelvina -c utf8 /bbs/node1/DOOR32.SYS (or -c cp437)\n"
             "Nodes in play: zelvina --who\n"
             "Watch a node: zelvina --monitor 3\n",
             out);
}

void PrintHelp() {
  std::printf(
      "Usage: zelvina [-N NODE] [-c utf8|cp437] DROP-FILE\n"
      "       zelvina -L\n"
      "       zelvina --who | --monitor NODE | --help | --version\n"
      "\n"
      "Zelvina %s, a BBS door game for Linux. Run it from inside the game\n"
      "directory: every file of the game is read and written there.\n"
      "\n"
      "  DROP-FILE       the caller's DOOR.SYS, DOOR32.SYS, DORINFOn.DEF or CHAIN.TXT\n"
      "  -L              a local game at this terminal, asking for a name\n"
      "  -N NODE         the visit's node number, in place of the drop file's\n"
      "  -c utf8|cp437   the caller's character set (else the game asks the terminal)\n"
      "  --who           list the nodes in play\n"
      "  --monitor NODE  watch a node: chat, change the caller's time, kick\n"
      "  --help          this text\n"
      "  --version       the version\n"
      "\n"
      "The sysop's data tool is zeldata; see zelvina(6) and zeldata(8).\n",
      kGameVersion);
}

// The caller's virus name for the sysop's list of nodes, once logged in.
std::string PlayerVirusName() { return player.virus_name.Get(); }

// The visit from the title to the farewell.
void Visit() {
  ReadTodayAndSeed();
  ClearScreen();
  ShowTitle();
  MoveCursor(33, 17);
  PressAnyKey();
  ClearScreen();
  RemoveStaleTempFiles();
  if (CheckOwnFolder(kBulletinDir) == 0) RemoveStaleTempFiles(kBulletinDir);
  CheckMaintenance();
  OpenPlayerFile();
  NewsPrompt();
  while (MainMenu()) continue;
  QuitSequence();
  LogVisitEnd("quit");
}

}  // namespace

int RunVisitPart(const std::function<void()>& part) {
  try {
    part();
    return -1;
  } catch (const VisitEnded& ending) {
    // Every ending but Quit stores the player as it stands, as the quit's
    // save does but without its screens: the line may be gone, and the
    // store neither writes to it nor waits. Before login, during the
    // new-virus dialogue, and after a deletion there is nothing to store.
    StorePlayer();
    DoorShutdown();
    return ending.exit_code;
  }
}

void ShowTitle() {
  for (const char* line : kLogo) WritePipedLine(line);
  // The version line stays centred under the logo whatever the version.
  std::string version = std::string("v") + kGameVersion + "/linux";
  size_t indent = 29 + (16 - std::min<size_t>(version.size(), 16)) / 2;
  WritePipedLine(std::string(indent, ' ') + "|08<|10" + version + "|08>");
  WritePipedLine("               |07A game of hungry viruses, riddles and slime");
  WritePipedLine("             |05Grow on the hard drive, outwit the other viruses,");
  WritePipedLine("                 |05and keep Zelvina amused on your way up.");
  BlankLines(2);
}

void QuitSequence() {
  ShowTopList();  // the quit's one store
  BlankLines(1);
  WritePipedLine("                      |05Zelvina awaits your return|15!");
  BlankLines(1);
  TimedDelay(400);
  WritePiped("|13Zelvina |05is falling asleep. Please wait, |10" +
             ShownVirusName(player));
  for (const char* dot : {" |15.", " |13.", " |05."}) {
    TimedDelay(400);
    WritePiped(dot);
  }
  TimedDelay(400);
  WritePipedLine(" |07ZzZzZzZz |08!");
  BlankLines(1);
}

int ProgramEntry(int argc, char** argv) {
  LocalAnsiReset();
  KeepStandardErrorOpen();
  // Memory that runs out anywhere ends the visit as a fatal I/O error
  // does: the terminal restored, one line on the console, exit code 12.
  EndProgramWhenOutOfMemory();
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 1 && args[0] == "--help") return PrintHelp(), 0;
  if (args.size() == 1 && args[0] == "--version") {
    std::printf("zelvina %s\n", kGameVersion);
    return 0;
  }
  if (args.size() == 1 && args[0] == "--who") return ListNodes();
  if (args.size() == 2 && args[0] == "--monitor" && NodeNumberOf(args[1]) > 0) {
    return MonitorNode(NodeNumberOf(args[1]));
  }
  // A sysop's option typed wrong (--monitor without a node, --who with
  // more) is no drop file: say what is wrong and show the usage.
  for (const std::string& arg : args) {
    if (arg.rfind("--", 0) != 0) continue;
    if (arg == "--monitor") {
      std::fprintf(stderr, "zelvina: --monitor needs a node number, e.g. --monitor 3\n");
    } else if (arg == "--who") {
      std::fprintf(stderr, "zelvina: --who takes nothing more\n");
    } else {
      std::fprintf(stderr, "zelvina: unknown option %s\n",
                   ForSysopTerminal(arg, 2).c_str());
    }
    PrintUsage(stderr);
    return 0;
  }
  InstallDoorHooks();
  InstallLeagueHooks();
  const bool no_argument = args.empty();
  // "-c utf8" or "-c cp437" anywhere: the caller's character set, for BBS
  // software that knows it.
  bool options_ok = true;
  CallerCharset charset = CallerCharset::kFind;
  for (size_t i = 0; i < args.size();) {
    if (args[i] != "-c") {
      ++i;
      continue;
    }
    std::string set = i + 1 < args.size() ? UpperCase(args[i + 1]) : "";
    if (set == "UTF8" || set == "UTF-8") {
      charset = CallerCharset::kUtf8;
    } else if (set == "CP437") {
      charset = CallerCharset::kCp437;
    } else {
      std::fprintf(stderr, "zelvina: -c takes utf8 or cp437, not \"%s\"\n",
                   i + 1 < args.size() ? ForSysopTerminal(args[i + 1], 2).c_str() : "");
      options_ok = false;
    }
    args.erase(args.begin() + static_cast<long>(i),
               args.begin() + static_cast<long>(std::min(i + 2, args.size())));
  }
  // -N NODE before or after the drop file: the node number to use in
  // place of the drop file's.
  int node = 0;
  bool node_given = false;
  std::string node_text;
  if (args.size() == 3 && (args[0] == "-N" || args[0] == "-n")) {
    node_text = args[1];
    args.erase(args.begin(), args.begin() + 2);
    node_given = true;
  } else if (args.size() == 3 && (args[1] == "-N" || args[1] == "-n")) {
    node_text = args[2];
    args.resize(1);
    node_given = true;
  }
  if (node_given) node = NodeNumberOf(node_text);
  if (node_given && node == 0) {
    std::fprintf(stderr, "zelvina: -N takes a node number (1 or more), not \"%s\"\n",
                 ForSysopTerminal(node_text, 2).c_str());
  }
  if (!options_ok || args.size() != 1 || (node_given && node == 0)) {
    PrintUsage(no_argument ? stdout : stderr);
    return 0;
  }
  std::string argument = args[0];
  std::string upper = UpperCase(argument);
  bool local = upper == "-L" || upper == "/L";
  uint8_t result = DoorStartup(local ? "LOCAL" : argument, charset);
  if (result != 0) {
    // Nothing of the caller's line was used; put the terminal back if the
    // local name prompt had it. The message is for whoever started the
    // door, on the console: standard output may be the caller's line.
    DoorShutdown();
    if (const char* text = StartErrorText(result)) std::fprintf(stderr, "%s\n", text);
    return 0;
  }
  // Every visit can be watched from another terminal: the node comes from
  // -N, else the drop file, else (CHAIN.TXT, -L) the process id.
  if (node == 0) node = caller.node;
  if (node == 0) node = static_cast<int>(getpid());
  int watched_node = NodeOpen(node, PlayerVirusName);
  SetLogNode(watched_node > 0 ? watched_node : node);
  LoadGameSettingsForVisit();
  LogVisitStart(caller.user_alias, LineKind());
  int code = RunVisitPart(Visit);
  DoorShutdown();
  std::fflush(stdout);
  return code < 0 ? 0 : code;
}
