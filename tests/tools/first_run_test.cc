// The first run's scripts: what `make play` says about a terminal that
// cannot show the game, and what scripts/deps.sh says when it cannot
// install a missing package.
#include <fcntl.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/tools/tools_fixture.h"

namespace {

using tools_test::SourceDir;

struct ScriptRun {
  int status = -1;
  std::string out;  // standard output and error together
};

// Runs a script of scripts/ from the source directory with only the given
// environment and arguments; its standard input is a pseudo-terminal of
// the given size, or /dev/null when columns is 0.
ScriptRun RunScript(const std::string& script, const std::vector<std::string>& env, int columns = 0,
              int rows = 0, const std::vector<std::string>& args = {}) {
  int pipe_fds[2];
  EXPECT_EQ(pipe(pipe_fds), 0);
  int master = -1, slave = -1;
  if (columns > 0) {
    struct winsize size = {};
    size.ws_col = static_cast<unsigned short>(columns);
    size.ws_row = static_cast<unsigned short>(rows);
    EXPECT_EQ(openpty(&master, &slave, nullptr, nullptr, &size), 0);
  }
  std::string path = SourceDir() + "/scripts/" + script;
  pid_t pid = fork();
  if (pid == 0) {
    int in = slave >= 0 ? slave : open("/dev/null", O_RDONLY);
    dup2(in, 0);
    dup2(pipe_fds[1], 1);
    dup2(pipe_fds[1], 2);
    std::vector<char*> envp;
    for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    std::vector<char*> argv = {const_cast<char*>("/bin/sh"), const_cast<char*>(path.c_str())};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    if (chdir(SourceDir().c_str()) != 0) _exit(126);
    execve("/bin/sh", argv.data(), envp.data());
    _exit(127);
  }
  close(pipe_fds[1]);
  if (slave >= 0) close(slave);
  ScriptRun run;
  char buffer[4096];
  for (ssize_t n; (n = read(pipe_fds[0], buffer, sizeof buffer)) > 0;) run.out.append(buffer, static_cast<size_t>(n));
  close(pipe_fds[0]);
  waitpid(pid, &run.status, 0);
  if (master >= 0) close(master);
  return run;
}

std::string Path() { return std::string("PATH=") + std::getenv("PATH"); }

TEST(FirstRun, TerminalCheckSaysWhatTheTerminalLacksWithinItsWidth) {
  if (!std::setlocale(LC_CTYPE, "C.UTF-8")) GTEST_SKIP() << "no C.UTF-8 locale";
  std::setlocale(LC_CTYPE, "C");
  struct Case {
    int columns, rows;
    const char* lang;
    const char* says;  // "" when the terminal is fit
  } cases[] = {
      {80, 25, "C.UTF-8", ""},
      {132, 50, "C.UTF-8", ""},
      {79, 25, "C.UTF-8", "Zelvina needs a terminal of 80x25 or more (this one is 79x25).\n"},
      {80, 24, "C.UTF-8", "Zelvina needs a terminal of 80x25 or more (this one is 80x24).\n"},
      {80, 25, "C", "Zelvina needs a UTF-8 locale for its art (C here): try LANG=C.UTF-8 make play.\n"},
      // Wrapped between words, within the terminal's width.
      {80, 25, "en_US.ISO-8859-15",
       "Zelvina needs a UTF-8 locale for its art (en_US.ISO-8859-15 here): try\n"
       "LANG=C.UTF-8 make play.\n"},
      {70, 20, "C",
       "Zelvina needs a terminal of 80x25 or more (this one is 70x20) and a\n"
       "UTF-8 locale for its art (C here): try LANG=C.UTF-8 make play.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.columns) + "x" + std::to_string(c.rows) + " " + c.lang);
    ScriptRun run = RunScript("check-terminal.sh", {Path(), std::string("LANG=") + c.lang}, c.columns, c.rows);
    EXPECT_EQ(run.out, c.says);
    EXPECT_EQ(WEXITSTATUS(run.status), std::string(c.says).empty() ? 0 : 1);
  }
}

TEST(FirstRun, DepsWithoutRootSaysOnlyWhatToInstall) {
  // A machine where no package is installed, the user is not root and
  // there is no sudo: the commands the script asks are stand-ins.
  TempGameDir bin;
  bin.Write("dpkg-query", "#!/bin/sh\nexit 1\n");
  bin.Write("id", "#!/bin/sh\necho 1000\n");
  for (const char* name : {"dpkg-query", "id"})
    std::filesystem::permissions(bin.File(name), std::filesystem::perms::owner_all);
  std::filesystem::create_symlink("/bin/grep", bin.File("grep"));
  // What each kind of build asks for, and what it must not: a game needs
  // no test, browser or mailer package.
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> asked, not_asked;
  } cases[] = {
      {{"play"}, {"g++", "cmake", "libtoml11-dev"},
       {"libgtest-dev", "chromium", "binkd", "faketime", "libvterm-dev", "libpng-dev", "man-db", "clang"}},
      {{}, {"g++", "libtoml11-dev", "libgtest-dev", "chromium", "binkd", "man-db"}, {"clang"}},
      {{"test"}, {"g++", "libgtest-dev", "chromium", "libpng-dev", "binkd", "libvterm-dev"}, {"clang"}},
      {{"check"}, {"g++", "libgtest-dev", "chromium", "clang", "libclang-rt-dev"}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.empty() ? "(no argument)" : c.args[0]);
    ScriptRun run = RunScript("deps.sh", {"PATH=" + bin.path()}, 0, 0, c.args);
    EXPECT_EQ(WEXITSTATUS(run.status), 1);
    EXPECT_EQ(run.out.rfind("Please install these Debian packages (as root): ", 0), 0u) << run.out;
    EXPECT_EQ(run.out.find('\n'), run.out.size() - 1) << "one line: " << run.out;
    std::string line = run.out.substr(0, run.out.size() - 1) + " ";
    for (const std::string& p : c.asked) EXPECT_NE(line.find(" " + p + " "), std::string::npos) << p;
    for (const std::string& p : c.not_asked) EXPECT_EQ(line.find(" " + p + " "), std::string::npos) << p;
  }
  ScriptRun wrong = RunScript("deps.sh", {"PATH=" + bin.path()}, 0, 0, {"bogus"});
  EXPECT_EQ(WEXITSTATUS(wrong.status), 2) << wrong.out;
}

// A build configured without the tests (what a machine with only the
// game's packages gets, or -DZELVINA_TESTS=OFF) still has every target
// make play and make install build, and no test target.
TEST(FirstRun, BuildWithoutTestsHasTheGameItsToolsAndData) {
  TempGameDir build;
  std::string configure = "cmake -S '" + SourceDir() + "' -B '" + build.path() +
                          "' -DZELVINA_TESTS=OFF >/dev/null 2>&1 && cmake --build '" +
                          build.path() + "' --target help > '" + build.File("targets") + "'";
  ASSERT_EQ(std::system(configure.c_str()), 0);
  std::string targets = build.Read("targets");
  for (const char* target : {"... zelvina\n", "... zeldata\n", "... gamedata\n"})
    EXPECT_NE(targets.find(target), std::string::npos) << target;
  EXPECT_EQ(targets.find("_tests"), std::string::npos) << targets;
}

// make play after data/ changed: the local game plays this build's data,
// the stale files of its game directory replaced (and kept as .bak) in one
// line of output, the players' files left alone. cmake and the game are
// stand-ins here; the real build is the one of the whole suite.
TEST(FirstRun, PlayStartsTheGameWithThisBuildsData) {
  if (!std::setlocale(LC_CTYPE, "C.UTF-8")) GTEST_SKIP() << "no C.UTF-8 locale";
  std::setlocale(LC_CTYPE, "C");
  TempGameDir bin, build;
  bin.Write("cmake", "#!/bin/sh\nexit 0\n");
  build.Write("zelvina", "#!/bin/sh\necho \"zelvina $1 in $(basename \"$(pwd)\")\"\n");
  for (const std::string& file : {bin.File("cmake"), build.File("zelvina")})
    std::filesystem::permissions(file, std::filesystem::perms::owner_all);
  std::filesystem::create_directories(build.File("gamedata"));
  std::filesystem::create_directories(build.File("game"));
  build.Write("gamedata/level1.dat", "level one");
  build.Write("gamedata/laugh.dat", "this build's jokes");
  build.Write("game/level1.dat", "level one");
  build.Write("game/laugh.dat", "the last game's jokes");
  build.Write("game/scores.dat", "the players");

  ScriptRun run = RunScript("play.sh", {"PATH=" + bin.path() + ":" + std::getenv("PATH"), "LANG=C.UTF-8"},
                            0, 0, {build.path(), "1"});
  EXPECT_EQ(WEXITSTATUS(run.status), 0) << run.out;
  EXPECT_EQ(run.out, "Building the game, zeldata and the game data in " + build.path() +
                         " ...\nRefreshed the game data of " + build.path() +
                         "/game from this build: laugh.dat (each old file is kept as "
                         "<name>.bak)\nzelvina -L in game\n");
  EXPECT_EQ(build.Read("game/laugh.dat"), "this build's jokes");
  EXPECT_EQ(build.Read("game/laugh.dat.bak"), "the last game's jokes");
  EXPECT_EQ(build.Read("game/scores.dat"), "the players");
}

}  // namespace
