/*
 * Takes a league command from its words to an exit code. It checks the words, enters the game
 * directory if one is given, then loads the settings and the league configuration, so those loads,
 * which get no path, come after the directory change. Status and ranking print one text and end
 * there; export, toss and retry fill a shared list of report lines that is printed last.
 */
#include "tools/league_command.h"

#include <cstdio>
#include <filesystem>

#include "door/game_settings.h"
#include "door/sysop_log.h"
#include "league/league_config.h"
#include "league/league_exchange.h"
#include "league/league_state.h"
#include "league/league_status.h"
#include "league/league_store.h"

namespace {

// Returns 1 so that a caller can print the fault and leave in one statement. The 2 is the
// descriptor of standard error, where the line goes.
int Fault(const std::string& line) {
  std::fprintf(stderr, "zeldata: league: %s\n", ForSysopTerminal(line, 2).c_str());
  return 1;
}

}  // namespace

const char* LeagueUsage() {
  return "  zeldata league export [DIR]          write this board's packet for each link\n"
         "                                        into the outbound (DIR: the game directory)\n"
         "  zeldata league toss [DIR]            apply the league packets in the inbound\n"
         "  zeldata league top [DIR]             print the league ranking, biggest first\n"
         "  zeldata league status [DIR]          per board: last packet, days silent, mails\n"
         "                                        queued, packets waiting and set aside, .bsy\n"
         "  zeldata league retry [DIR]           put the packets set aside in the inbound's bad/\n"
         "                                        back for the next toss (once the cause is mended)\n";
}

int LeagueCommand(const std::vector<std::string>& args) {
  // A 2 comes back without any text; main prints the league usage when it sees that code.
  if (args.empty() || args.size() > 2) return 2;
  const std::string& what = args[0];
  if (what != "export" && what != "toss" && what != "top" && what != "retry" &&
      what != "status")
    return 2;
  if (args.size() == 2) {
    std::error_code ec;
    // Changes the directory of the whole process; with ec a bad path comes back as an error
    // instead of an exception.
    std::filesystem::current_path(args[1], ec);
    if (ec) return Fault(args[1] + ": " + ec.message());
  }
  // The league bulletin it may rewrite names this game's board; a bad
  // zelvina.toml leaves the game's own values, as a visit does.
  bool settings_found = false;
  std::string settings_error;
  LoadGameSettings(&game_settings, &settings_found, &settings_error);
  LeagueConfig config;
  bool found = false;
  std::string error;
  // found tells a missing league.toml from a faulty one: both end with 1, but only the faulty one
  // is also logged.
  if (!LoadLeagueConfig(&config, &found, &error)) {
    if (!found) return Fault("no league.toml in the game directory: this board is in no league");
    LogEvent("league: league.toml: " + LogSafeText(error) + " (no league)");
    return Fault("league.toml: " + error);
  }
  if (what == "status") {
    std::string text = LeagueStatusText(config);
    std::fwrite(text.data(), 1, text.size(), stdout);
    return 0;
  }
  if (what == "top") {
    LeagueState state;
    // Only Fault's line is wanted here: its 1 is dropped, the ranking still prints and the command
    // ends with 0.
    if (!LoadLeagueState(&state, &error)) Fault(error + "; only this board's viruses are ranked");
    // Other boards' virus and board names are in it.
    std::string text = ForSysopTerminal(LeagueTopText(LeagueRanking()), 1);
    std::fwrite(text.data(), 1, text.size(), stdout);
    return 0;
  }
  std::vector<std::string> report;
  bool ok = true;
  // Retry gives no result, so ok stays true and it ends with 0. A failed export or toss still has
  // its report lines printed before the 1.
  if (what == "export") ok = LeagueExport(config, &report);
  else if (what == "toss") ok = LeagueToss(config, &report);
  else LeagueRetry(config, &report);
  // A report line can hold a file name the mailer took from the other
  // side; its control bytes must not reach the sysop's terminal.
  for (const std::string& line : report)
    std::printf("zeldata: league: %s\n", ForSysopTerminal(LogSafeText(line), 1).c_str());
  return ok ? 0 : 1;
}
