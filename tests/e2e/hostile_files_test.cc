// A game directory others can write, and game files that are odd: a FIFO,
// a link that leads nowhere or into a folder the door's user may not enter
// where a game file should be, links and a socket planted by another local
// user. The door refuses them with a
// clear reason and changes nothing outside the game directory; it never
// waits in open() for good.
#include <gtest/gtest.h>
#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "door/node_protocol.h"
#include "platform/files.h"
#include "platform/local_socket.h"
#include "tests/e2e/harness.h"
#include "tests/e2e/harness_visit.h"

namespace e2e {
namespace {

const char kLeagueToml[] =
    "board = \"Board A\"\n"
    "address = \"2:100/1\"\n"
    "outbound = \"out\"\n"
    "inbound = \"in\"\n"
    "[[link]]\n"
    "address = \"2:100/2\"\n";

// Each game file kind with the keys that make a visit read it once the
// main menu is up (none: the way in reads it).
struct GameFile {
  const char* name;
  const char* keys;
  bool in_league;  // league.toml is written first
  bool says;       // the reason shows (a visit's ranking of the league
                   // does without league.dat and says nothing)
};
const GameFile kGameFiles[] = {
    {"scores.dat", "", false, true},   {"maint.dat", "", false, true},
    {"zelvina.nws", "", false, true},  {"mail.dat", "", false, true},
    {"slime.dat", "SC", false, true},  {"instruct.doc", "?", false, true},
    {"league.toml", "", false, true},  {"league.dat", "O", true, false},
    {"leagueq.dat", "O", true, false}, {"zelvina.toml", "", false, true},
    {"level1.dat", "B", false, true},  {"laugh.dat", "BL", false, true},
    {"zelvina.old", "DY", false, true},
};

// A local user made for one test and removed after it; tests that need
// one are skipped unless they run as root.
class ThrowawayUser {
 public:
  ThrowawayUser() : name_("zvt" + std::to_string(getpid())) {
    std::string out;
    if (RunCommand("useradd --system --no-create-home --shell /usr/sbin/nologin " + name_ +
                       " 2>&1",
                   out) != 0)
      return;
    if (const passwd* entry = getpwnam(name_.c_str())) {
      uid_ = entry->pw_uid;
      gid_ = entry->pw_gid;
    }
  }
  ~ThrowawayUser() {
    std::string out;
    RunCommand("userdel " + name_ + " 2>&1", out);
  }
  bool made() const { return uid_ != 0; }
  uid_t uid() const { return uid_; }
  gid_t gid() const { return gid_; }
  // Becomes the user (in a child process).
  bool Become() const { return setgroups(0, nullptr) == 0 && setgid(gid_) == 0 && setuid(uid_) == 0; }

 private:
  std::string name_;
  uid_t uid_ = 0;
  gid_t gid_ = 0;
};

// Runs fn as the user in a child; its exit code.
template <typename Fn>
int AsUser(const ThrowawayUser& user, Fn fn) {
  pid_t child = fork();
  if (child == 0) _exit(user.Become() ? fn() : 99);
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// What stands in the game file's place: a FIFO, a link loop, or (run as
// a second local user) a link into a folder that user may not enter.
enum class Odd { kFifo, kLinkLoop, kNoAccess };

// Gives the game directory, and all in it, to the user.
void GiveTo(const GameDir& dir, const ThrowawayUser& user) {
  ASSERT_EQ(chown(dir.path().c_str(), user.uid(), user.gid()), 0);
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.path())) {
    ASSERT_EQ(lchown(entry.path().c_str(), user.uid(), user.gid()), 0) << entry.path();
  }
}

// In the place of each game file: the visit either ends at once with the
// fatal report naming the reason and the file, or (for the texts it can
// do without) goes on without it, the file named in the sysop log. Never a
// visit held in open(), never a file taken for missing and replaced.
TEST(HostileFiles, AFifoOrAnUnreachableGameFileIsRefusedWithItsReason) {
  std::unique_ptr<ThrowawayUser> user;
  std::vector<Odd> odds = {Odd::kFifo, Odd::kLinkLoop};
  if (geteuid() == 0) {
    user = std::make_unique<ThrowawayUser>();
    if (user->made()) odds.push_back(Odd::kNoAccess);
  }
  const char* const kOddNames[] = {" FIFO", " link loop", " link into a closed folder"};
  for (Odd odd : odds) {
    for (const GameFile& file : kGameFiles) {
      SCOPED_TRACE(std::string(file.name) + kOddNames[static_cast<int>(odd)]);
      GameDir dir;
      dir.InstallShippedData();
      WriteMaintStamp(dir);
      Player host = KnownPlayer("Host", "Hosty");
      host.size = host.max_size / 2;  // a laugh would heal it
      WritePlayers(dir, {{1, host}});
      if (file.in_league) dir.Write("league.toml", kLeagueToml);
      const std::string path = dir.path() + "/" + file.name;
      // The closed folder holds the file, so only the way to it fails.
      const std::string closed = dir.path() + "-closed";
      const std::string behind = dir.Exists(file.name) ? dir.Read(file.name) : "";
      if (odd == Odd::kNoAccess) {
        ASSERT_EQ(mkdir(closed.c_str(), 0700), 0);
        ASSERT_EQ(ReplaceFile(closed + "/" + file.name, behind), 0);
      }
      std::filesystem::remove(path);
      if (odd == Odd::kFifo) {
        ASSERT_EQ(mkfifo(path.c_str(), 0666), 0);
      } else {
        const std::string target = odd == Odd::kLinkLoop ? file.name : closed + "/" + file.name;
        ASSERT_EQ(symlink(target.c_str(), path.c_str()), 0);
      }
      DoorOptions options = CallerOptions("Host");
      if (odd == Odd::kNoAccess) {
        GiveTo(dir, *user);
        options.wrapper = {"/usr/bin/setpriv", "--reuid=" + std::to_string(user->uid()),
                           "--regid=" + std::to_string(user->gid()), "--clear-groups"};
      }
      Door door(dir, options);
      bool menu = EnterAsKnownVirus(door);
      if (menu && file.keys[0] != '\0') {
        door.Send(file.keys);
        door.WaitUntilIdle(500);
      }
      door.Hangup();
      int code = door.WaitExit(ScaledMs(5000));
      ASSERT_NE(code, -1) << "the visit was held: " << VisibleText(door.Output());
      const int error = odd == Odd::kFifo ? kNotRegularFile : odd == Odd::kLinkLoop ? ELOOP : EACCES;
      const std::string reason = FatalIoErrorText(error, file.name);
      const std::string log = dir.Read("zelvina.log");
      if (code != 0) {
        EXPECT_EQ(code, error);
        EXPECT_NE(door.LocalOutput().find(reason), std::string::npos) << door.LocalOutput();
      } else if (file.says) {
        size_t named = log.find(file.name);
        EXPECT_NE(named, std::string::npos) << log;
        EXPECT_NE(log.find(IoErrorReason(error), named), std::string::npos) << log;
      }
      // Still the odd file: nothing replaced it, nor the file behind it.
      struct stat st;
      ASSERT_EQ(lstat(path.c_str(), &st), 0);
      EXPECT_TRUE(odd == Odd::kFifo ? S_ISFIFO(st.st_mode) : S_ISLNK(st.st_mode));
      EXPECT_FALSE(dir.Exists(std::string(file.name) + ".bak"));
      if (odd == Odd::kNoAccess) {
        std::string kept;
        ASSERT_TRUE(ReadWholeFile(closed + "/" + file.name, kept));
        EXPECT_TRUE(kept == behind);
        std::filesystem::remove_all(closed);
      }
    }
  }
}

// Another user of a group-writable game directory plants links to a
// private file of the door's user where the door appends its log and
// where a save's temporary file goes, makes bulletins/ a link to a folder
// of theirs, and listens on a nodes/3.sock of theirs. A visit and the
// sysop's --who and --monitor change nothing outside the game directory
// and take nothing from that socket.
TEST(HostileFiles, PlantedLinksAndSocketsOfAnotherUserChangeNothing) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to make a second local user";
  ThrowawayUser user;
  if (!user.made()) GTEST_SKIP() << "no useradd here";
  GameDir dir;
  dir.InstallShippedData();
  WriteMaintStamp(dir);
  WritePlayers(dir, {{1, KnownPlayer("Host", "Hosty")}});
  ASSERT_EQ(chmod(dir.path().c_str(), 0777), 0);
  const std::string secret = dir.path() + "-secret";
  ASSERT_EQ(ReplaceFile(secret, "the door user's own"), 0);
  ASSERT_EQ(chmod(secret.c_str(), 0600), 0);
  const std::string elsewhere = dir.path() + "-elsewhere";
  ASSERT_EQ(mkdir(elsewhere.c_str(), 0777), 0);
  // Names of a save's temporary file for a live process (this one) and
  // for process numbers the door may get.
  std::vector<std::string> temps = {"scores.dat.tmp" + std::to_string(getpid()),
                                    "maint.dat.tmp1"};
  ASSERT_EQ(AsUser(user,
                   [&] {
                     int bad = symlink(secret.c_str(), (dir.path() + "/zelvina.log").c_str());
                     bad |= symlink(elsewhere.c_str(), (dir.path() + "/bulletins").c_str());
                     for (const std::string& temp : temps)
                       bad |= symlink(secret.c_str(), (dir.path() + "/" + temp).c_str());
                     return bad == 0 ? 0 : 1;
                   }),
            0);
  // The user's listener on nodes/3.sock answers every question with a
  // node's info that would set the sysop's window title.
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  pid_t listener = fork();
  if (listener == 0) {
    if (!user.Become()) _exit(99);
    signal(SIGPIPE, SIG_IGN);
    mkdir((dir.path() + "/nodes").c_str(), 0777);
    int fd = ListenLocalSocket(dir.path() + "/nodes/3.sock");
    chmod((dir.path() + "/nodes/3.sock").c_str(), 0777);
    (void)!write(ready[1], "x", 1);
    NodeInfo info;
    info.node = 3;
    info.alias = "PWNED\x1b]0;owned\x07";
    info.line_kind = "pipe";
    std::string answer = EncodeNodeMessage(NodeMessage::kInfo, EncodeNodeInfo(info));
    for (;;) {
      uid_t peer = 0;
      int client = AcceptLocalPeer(fd, peer);
      if (client < 0) {
        usleep(10000);
        continue;
      }
      (void)!write(client, answer.data(), answer.size());
      close(client);
    }
  }
  char byte;
  ASSERT_EQ(read(ready[0], &byte, 1), 1);
  close(ready[0]);
  close(ready[1]);

  Door door(dir, CallerOptions("Host"));
  ASSERT_TRUE(EnterAsKnownVirus(door)) << VisibleText(door.Output());
  ASSERT_TRUE(QuitFromMainMenu(door)) << VisibleText(door.Output());
  std::string who;
  EXPECT_EQ(RunCommand("cd '" + dir.path() + "' && '" ZELVINA_BINARY "' --who 2>&1", who), 0);
  EXPECT_EQ(who.find("PWNED"), std::string::npos) << who;
  EXPECT_NE(who.find("    3  (not a socket of this user's; not used)"), std::string::npos) << who;
  std::string monitor;
  EXPECT_EQ(RunCommand("cd '" + dir.path() + "' && '" ZELVINA_BINARY
                       "' --monitor 3 2>&1 </dev/null",
                       monitor),
            1);
  EXPECT_EQ(monitor, "Cannot watch node 3: Operation not permitted\n");
  kill(listener, SIGKILL);
  waitpid(listener, nullptr, 0);

  EXPECT_EQ(dir.Read(std::filesystem::path(secret).filename().string()), "");
  std::string kept;
  ASSERT_TRUE(ReadWholeFile(secret, kept));
  EXPECT_EQ(kept, "the door user's own");
  EXPECT_TRUE(std::filesystem::is_empty(elsewhere));
  for (const std::string& temp : temps) {
    EXPECT_FALSE(std::filesystem::is_symlink(dir.path() + "/" + temp)) << temp;
  }
  EXPECT_EQ(ReadPlayers(dir)[1].virus_name.Get(), "Hosty");  // the save went where it should

  // With the log a file again, the refused folder is named in it once,
  // though a new virus changes both the news and the top list.
  std::filesystem::remove(dir.path() + "/zelvina.log");
  Door again(dir, CallerOptions("Newbie"));
  ASSERT_TRUE(EnterAsNewVirus(again, "Fresh"));
  ASSERT_TRUE(QuitFromMainMenu(again));
  const std::string log = dir.Read("zelvina.log");
  const std::string refused = "the folder is a link or not this user's; no bulletins written";
  size_t first = log.find(refused);
  EXPECT_NE(first, std::string::npos) << log;
  EXPECT_EQ(log.find(refused, first + 1), std::string::npos) << log;
  EXPECT_TRUE(std::filesystem::is_empty(elsewhere));
  std::filesystem::remove(secret);
  std::filesystem::remove_all(elsewhere);
}

}  // namespace
}  // namespace e2e
