/*
 * Starts a new season by renaming the state files in the current directory into a fresh dated
 * folder. Two locks are taken first, then come the checks that can refuse, then the folder, then
 * the moves. A failed move sends the earlier ones back, and the message carries either the reason
 * or the list of what moved.
 */
#include "tools/season_reset.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "community/mail.h"
#include "community/news.h"
#include "community/slime.h"
#include "door/node_client.h"
#include "door/node_socket.h"
#include "league/league_store.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "records/bulletins.h"
#include "records/player.h"
#include "shell/maintenance.h"

namespace {

// lstat looks at a link itself, so a link to nothing still counts as present and its name as
// taken.
bool Exists(const std::string& name) {
  struct stat st;
  return lstat(name.c_str(), &st) == 0;
}

// season-YYYY-MM-DD, or the first free one of -2, -3, ... after it.
std::string SeasonFolderName() {
  LocalTime now = NowLocal();
  char date[32];
  std::snprintf(date, sizeof date, "season-%04d-%02d-%02d", now.year, now.month, now.day);
  std::string name = date;
  // The number is added to the date, not to the last name tried: with the plain name and -2 taken,
  // the loop stops at n = 3 with -3.
  for (int n = 2; Exists(name); ++n) name = std::string(date) + "-" + std::to_string(n);
  return name;
}

std::string NodeList(const std::vector<int>& nodes) {
  std::string text;
  for (int node : nodes) text += (text.empty() ? "" : ", ") + std::to_string(node);
  return text;
}

}  // namespace

const std::vector<std::string>& SeasonStateFiles() {
  // The order here is the order of the moves and of the names in the final message. The bulletin
  // folder moves whole, with what is in it.
  static const std::vector<std::string> files = {
      kScoresFile, kMailFile,       kNewsFile,        kOldNewsFile,
      kSlimeFile,  kMaintFile,      kLeagueStateFile, kLeagueQueueFile,
      kBulletinDir};
  return files;
}

bool ResetSeason(std::string& message) {
  // Held to the end: a visit starting now waits to claim its node, and a
  // visit's store of a player waits for the scores lock.
  FileLock claim(std::string(kNodeFolder) + "/claim");
  FileLock scores(kScoresFile);
  bool readable = true;
  // Asked under the claim lock, so the answer holds during the moves. Without readable, a folder
  // that cannot be read would look like one where no one plays.
  std::vector<int> in_play = NodesInPlay(readable);
  if (!readable) {
    message = std::string("cannot read the folder ") + kNodeFolder + ": " +
              std::strerror(errno) + " (run zeldata as the doors' user)";
    return false;
  }
  if (!in_play.empty()) {
    message = std::string(in_play.size() == 1 ? "node " : "nodes ") + NodeList(in_play) +
              (in_play.size() == 1 ? " is" : " are") +
              " in play: a new season starts when no one plays (zelvina --who)";
    return false;
  }
  std::vector<std::string> present;
  // A game need not have every file yet; leaving out the missing ones keeps rename from failing on
  // them.
  for (const std::string& name : SeasonStateFiles())
    if (Exists(name)) present.push_back(name);
  if (present.empty()) {
    message = "nothing to keep: the game is empty already";
    return false;
  }
  std::string folder = SeasonFolderName();
  if (mkdir(folder.c_str(), 0700) != 0) {
    message = folder + ": cannot make: " + std::strerror(errno);
    return false;
  }
  std::vector<std::string> moved;
  for (const std::string& name : present) {
    if (std::rename(name.c_str(), (folder + "/" + name).c_str()) == 0) {
      moved.push_back(name);
      continue;
    }
    // Saved at once, since the renames and rmdir below can overwrite errno before the message is
    // built.
    int error = errno;
    // Back as it was: a half-reset game would mix two seasons.
    for (const std::string& back : moved) std::rename((folder + "/" + back).c_str(), back.c_str());
    // rmdir removes only an empty folder, so it has to follow the moves back.
    rmdir(folder.c_str());
    message = name + ": cannot move into " + folder + ": " + std::strerror(error) +
              " (nothing was changed)";
    return false;
  }
  // The moves changed the entries of two directories, so both are synced; the scores name only
  // gives a path inside each.
  SyncDirectoryOf(kScoresFile);
  SyncDirectoryOf(folder + "/" + kScoresFile);
  std::string list;
  for (const std::string& name : moved) list += " " + name;
  // list starts with a space, which substr(1) drops: " a b" becomes "a b". It is never empty here,
  // as present was not.
  message = "new season: the old one is kept in " + folder + "/ (" + list.substr(1) + ")";
  return true;
}
