/*
 * Runs headless Chromium on a local HTML page and turns the DOM dump it prints into text that
 * tests can compare. RenderedDom gets the browser path from FindChromium, starts it as a child
 * with a throwaway profile, and collects its standard output through a pipe under one deadline.
 * DomText and DomElementNames then scan such a dump as plain strings, with no HTML parser and no
 * state between calls.
 */
#include "tests/e2e/harness_browser.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <vector>

namespace e2e {

std::string FindChromium() {
  // The variable's value is returned unchecked. execv does no PATH search, so it must be a path
  // and not a bare command name.
  if (const char* set = std::getenv("ZELVINA_CHROMIUM"); set && *set) return set;
  const char* path = std::getenv("PATH");
  std::istringstream dirs(path ? path : "/usr/bin:/bin");
  for (std::string dir; std::getline(dirs, dir, ':');) {
    for (const char* name : {"chromium", "chromium-browser"}) {
      // An empty PATH entry means the current directory, so it becomes "." and the candidate
      // "./chromium".
      std::string candidate = (dir.empty() ? "." : dir) + "/" + name;
      if (access(candidate.c_str(), X_OK) == 0) return candidate;
    }
  }
  return "";
}

bool RenderedDom(const std::string& html_path, std::string& dom, std::string& error) {
  dom.clear();
  std::string browser = FindChromium();
  if (browser.empty()) {
    error = "chromium not found: install Debian's chromium (scripts/deps.sh does) "
            "or set ZELVINA_CHROMIUM";
    return false;
  }
  char pattern[] = "/tmp/zelvina-chromium-XXXXXX";
  if (!mkdtemp(pattern)) {
    error = "no temporary profile directory";
    return false;
  }
  std::string profile = pattern;
  std::vector<std::string> args = {
      browser, "--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
      "--disable-background-networking", "--disable-component-update", "--disable-sync",
      "--user-data-dir=" + profile};
  // The sandbox refuses to start as root; anyone else keeps it.
  if (geteuid() == 0) args.push_back("--no-sandbox");
  args.push_back("--dump-dom");
  args.push_back("file://" + std::filesystem::absolute(html_path).string());
  int out[2];
  if (pipe(out) != 0) {
    error = "no pipe";
    return false;
  }
  pid_t pid = fork();
  if (pid == 0) {
    // The dump goes to the pipe through standard output, while standard error goes to /dev/null so
    // that browser messages do not mix with the DOM.
    dup2(out[1], 1);
    int null_fd = open("/dev/null", O_RDWR);
    dup2(null_fd, 0);
    dup2(null_fd, 2);
    close(out[0]);
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    // Reached only when execv fails. _exit skips the exit handlers and stdio buffers copied from
    // the test process, and 127 ends up in the failure branch below.
    _exit(127);
  }
  // The parent must drop its own write end, or read would never report end of file after the
  // browser is gone.
  close(out[1]);
  // Generous for a machine under load; a page renders in well under a second.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  bool timed_out = false;
  char buffer[65536];
  for (;;) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                    deadline - std::chrono::steady_clock::now())
                    .count();
    if (left <= 0) {
      timed_out = true;
      break;
    }
    pollfd p = {out[0], POLLIN, 0};
    // A timeout and an interrupted poll both go back to the deadline check, which alone decides
    // when to give up.
    if (poll(&p, 1, static_cast<int>(left)) <= 0) continue;
    ssize_t n = read(out[0], buffer, sizeof buffer);
    if (n <= 0) break;
    dom.append(buffer, static_cast<size_t>(n));
  }
  close(out[0]);
  // The kill comes before waitpid, which would otherwise block for as long as the browser hangs.
  if (timed_out) kill(pid, SIGKILL);
  int status = 0;
  waitpid(pid, &status, 0);
  std::filesystem::remove_all(profile);
  if (timed_out) {
    error = "chromium did not finish within 60 s";
    return false;
  }
  // An empty dump is a failure even with exit code 0. The message shows the raw wait status, so on
  // Linux an exit code of 1 reads as 256.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || dom.empty()) {
    error = browser + " failed (status " + std::to_string(status) + ")";
    return false;
  }
  return true;
}

std::string DomText(const std::string& dom) {
  std::string text;
  size_t i = 0;
  while (i < dom.size()) {
    if (dom[i] == '<') {
      size_t end = dom.find('>', i);
      // A tag that is never closed ends the scan, and the rest of the dump is dropped.
      if (end == std::string::npos) break;
      std::string tag = dom.substr(i + 1, end - i - 1);
      i = end + 1;
      for (const char* skipped : {"style", "title"}) {
        // A prefix test, so attributes after the name do not matter. The index then stops at
        // "</style" or "</title", which the next round removes as an ordinary tag because its text
        // starts with a slash.
        if (tag.rfind(skipped, 0) == 0) {
          size_t close = dom.find(std::string("</") + skipped, i);
          i = close == std::string::npos ? dom.size() : close;
        }
      }
      continue;
    }
    if (dom[i] == '&') {
      size_t end = dom.find(';', i);
      std::string entity = end == std::string::npos ? "" : dom.substr(i, end - i + 1);
      // A no-break space becomes its two UTF-8 bytes, so it does not equal a plain space in a
      // comparison. An entity missing here stays as written, because its ampersand is copied like
      // other text.
      const std::pair<const char*, const char*> known[] = {
          {"&lt;", "<"}, {"&gt;", ">"}, {"&amp;", "&"}, {"&quot;", "\""},
          {"&#39;", "'"}, {"&nbsp;", "\xC2\xA0"}};
      bool decoded = false;
      for (const auto& [name, value] : known) {
        if (entity == name) {
          text += value;
          i = end + 1;
          decoded = true;
          break;
        }
      }
      if (decoded) continue;
    }
    text += dom[i++];
  }
  return text;
}

std::string DomElementNames(const std::string& dom) {
  std::vector<std::string> names;
  // For "<p><b>x</b><p>" this gives "p b": the closing tag has no letter or digit after "<", and
  // the second p was already seen.
  for (size_t i = dom.find('<'); i != std::string::npos; i = dom.find('<', i + 1)) {
    size_t start = i + 1;
    size_t end = start;
    while (end < dom.size() && std::isalnum(static_cast<unsigned char>(dom[end]))) ++end;
    if (end == start) continue;  // a closing tag or the doctype
    std::string name = dom.substr(start, end - start);
    bool seen = false;
    for (const std::string& n : names) seen = seen || n == name;
    if (!seen) names.push_back(name);
  }
  std::string joined;
  for (const std::string& n : names) joined += (joined.empty() ? "" : " ") + n;
  return joined;
}

}  // namespace e2e
