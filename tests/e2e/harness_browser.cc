/*
 * Runs a headless browser on a local HTML page and turns its results into values that tests can
 * compare. Both ways of using it go through one helper, which starts a new process with its own
 * throwaway profile, collects its standard output and reports failure as text. One path dumps the
 * parsed document, and the box measurement builds on that by dumping a copy of the page with a
 * measuring script added. The other path has the browser write a PNG, which is decoded into RGB
 * bytes and deleted. The remaining functions are pure calculations on colours and dump text.
 * Nothing is kept between calls.
 */
#include "tests/e2e/harness_browser.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <png.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <vector>

namespace e2e {

// The environment variable wins without a check that it can be run, so a wrong path shows up only
// when the browser is started; set but empty counts as unset. An empty PATH entry, as in
// "/usr/bin::/bin", stands for the current directory.
std::string FindChromium() {
  if (const char* set = std::getenv("ZELVINA_CHROMIUM"); set && *set) return set;
  const char* path = std::getenv("PATH");
  std::istringstream dirs(path ? path : "/usr/bin:/bin");
  for (std::string dir; std::getline(dirs, dir, ':');) {
    for (const char* name : {"chromium", "chromium-browser"}) {
      std::string candidate = (dir.empty() ? "." : dir) + "/" + name;
      if (access(candidate.c_str(), X_OK) == 0) return candidate;
    }
  }
  return "";
}

namespace {

// Runs chromium headless on the file with the extra arguments; what it
// writes on standard output is kept in out.
bool RunChromium(const std::string& html_path, const std::vector<std::string>& extra,
                 std::string& out, std::string& error) {
  out.clear();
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
  args.insert(args.end(), extra.begin(), extra.end());
  // A file URL needs an absolute path, while callers may pass one relative to the working
  // directory.
  args.push_back("file://" + std::filesystem::absolute(html_path).string());
  int pipe_fds[2];
  if (pipe(pipe_fds) != 0) {
    error = "no pipe";
    return false;
  }
  pid_t pid = fork();
  if (pid == 0) {
    dup2(pipe_fds[1], 1);
    int null_fd = open("/dev/null", O_RDWR);
    dup2(null_fd, 0);
    dup2(null_fd, 2);
    close(pipe_fds[0]);
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  // The parent must drop its copy of the write end, or read would never report end of file and
  // each run would last until the deadline.
  close(pipe_fds[1]);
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
    pollfd p = {pipe_fds[0], POLLIN, 0};
    // Both a poll timeout and an interrupted poll go round again, where the time left is worked
    // out afresh; the deadline alone ends the wait.
    if (poll(&p, 1, static_cast<int>(left)) <= 0) continue;
    ssize_t n = read(pipe_fds[0], buffer, sizeof buffer);
    if (n <= 0) break;
    out.append(buffer, static_cast<size_t>(n));
  }
  close(pipe_fds[0]);
  if (timed_out) kill(pid, SIGKILL);
  int status = 0;
  // Reaped only after the pipe has been read to its end: a dump larger than the pipe's buffer
  // would otherwise block the browser while we wait for it. The profile goes after that, once the
  // process using it has ended.
  waitpid(pid, &status, 0);
  std::filesystem::remove_all(profile);
  if (timed_out) {
    error = "chromium did not finish within 60 s";
    return false;
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    // The number shown is the raw wait status, not the exit code: a failed execv, which exits with
    // 127, reads as 32512 (127 * 256).
    error = browser + " failed (status " + std::to_string(status) + ")";
    return false;
  }
  return true;
}

// %XX escapes (encodeURIComponent's) back to bytes.
std::string Unescape(const std::string& text) {
  // For example, "a%20b" becomes "a b". UTF-8 characters arrive as several escapes, and joining
  // their bytes restores them.
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size()) {
      out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

}  // namespace

bool RenderedDom(const std::string& html_path, std::string& dom, std::string& error) {
  if (!RunChromium(html_path, {"--dump-dom"}, dom, error)) return false;
  // A clean exit with no output counts as a failure too, so callers never search an empty dump.
  if (dom.empty()) {
    error = "chromium gave no document";
    return false;
  }
  return true;
}

bool TextBoxes(const std::string& html_path, std::vector<TextBox>& boxes, int& page_width,
               int& page_height, std::string& error) {
  boxes.clear();
  std::string html;
  {
    std::ifstream in(html_path, std::ios::binary);
    html.assign(std::istreambuf_iterator<char>(in), {});
  }
  // The last closing tag is taken, so the script runs after all the spans before it have been
  // parsed.
  size_t end = html.rfind("</body>");
  if (end == std::string::npos) {
    error = html_path + " has no </body>";
    return false;
  }
  // The script writes the boxes into the page itself, below everything
  // else, so that the dump carries them and nothing above moves.
  const char script[] =
      "<script>\n"
      "const lines = [];\n"
      "for (const s of document.querySelectorAll('pre span')) {\n"
      "  const r = s.getBoundingClientRect();\n"
      "  lines.push([r.left, r.top, r.right, r.bottom].join(' ') + ' ' +\n"
      "             encodeURIComponent(s.textContent));\n"
      "}\n"
      "const e = document.documentElement;\n"
      "lines.unshift(e.scrollWidth + ' ' + e.scrollHeight);\n"
      "const out = document.createElement('div');\n"
      "out.id = 'zelvina-boxes';\n"
      "out.textContent = '[' + lines.join('|') + ']';\n"
      "document.body.appendChild(out);\n"
      "</script>\n";
  // The result looks like [800 600|8 16 40 32 Hi%20you|...]: page size first, then one entry per
  // span. The size is read before the div is added, so the div does not count in it.
  // encodeURIComponent escapes spaces, "|", "]" and "<", so no span's text can break the
  // separators or the search for the end.
  html.insert(end, script);
  // The copy lies beside the original so that relative links in the page still resolve.
  std::string copy = html_path + ".boxes.html";
  {
    std::ofstream out(copy, std::ios::binary);
    out << html;
  }
  std::string dom;
  bool ran = RenderedDom(copy, dom, error);
  std::filesystem::remove(copy);
  if (!ran) return false;
  // The dump also holds the script's own source, but that never contains this exact tag text, so
  // only the finished div matches.
  size_t open = dom.find("<div id=\"zelvina-boxes\">[");
  size_t close = open == std::string::npos ? open : dom.find("]</div>", open);
  if (close == std::string::npos) {
    error = "the page's boxes are not in the document";
    return false;
  }
  open += std::strlen("<div id=\"zelvina-boxes\">[");
  std::istringstream list(dom.substr(open, close - open));
  std::string entry;
  std::getline(list, entry, '|');
  if (std::sscanf(entry.c_str(), "%d %d", &page_width, &page_height) != 2) {
    error = "no page size in the document";
    return false;
  }
  while (std::getline(list, entry, '|')) {
    std::istringstream fields(entry);
    TextBox box;
    std::string text;
    // The escaped text has no spaces, so one extraction takes it whole; for an empty span the
    // extraction fails and leaves text empty.
    fields >> box.left >> box.top >> box.right >> box.bottom >> text;
    box.text = Unescape(text);
    boxes.push_back(box);
  }
  return true;
}

bool Screenshot(const std::string& html_path, int width, int height, Image& image,
                std::string& error) {
  std::string png = html_path + ".png";
  std::string ignored;
  if (!RunChromium(html_path,
                   {"--hide-scrollbars", "--force-device-scale-factor=" + std::to_string(kScale),
                    "--window-size=" + std::to_string(width) + "," + std::to_string(height),
                    "--screenshot=" + png},
                   ignored, error))
    return false;
  png_image read{};
  read.version = PNG_IMAGE_VERSION;
  bool ok = png_image_begin_read_from_file(&read, png.c_str()) != 0;
  if (ok) {
    // The format must be set between the two read calls: PNG_IMAGE_SIZE depends on it, and the
    // second call converts to it. The row stride of 0 passed there packs rows without padding,
    // which Image::At relies on.
    read.format = PNG_FORMAT_RGB;
    image.width = static_cast<int>(read.width);
    image.height = static_cast<int>(read.height);
    image.rgb.assign(PNG_IMAGE_SIZE(read), 0);
    ok = png_image_finish_read(&read, nullptr, image.rgb.data(), 0, nullptr) != 0;
  }
  if (!ok) error = png + ": " + read.message;
  png_image_free(&read);
  std::filesystem::remove(png);
  return ok;
}

Rgb Image::At(int x, int y) const {
  // Three bytes per pixel, row by row: in an image 100 wide, x = 3 and y = 2 give (2 * 100 + 3) *
  // 3 = 609. Coordinates are device pixels, so CSS position (10, 5) is (20, 10) here. There is no
  // range check; the caller must stay inside width and height.
  size_t i = (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 3;
  return {rgb[i], rgb[i + 1], rgb[i + 2]};
}

double Contrast(Rgb a, Rgb b) {
  auto luminance = [](Rgb c) {
    auto channel = [](int v) {
      double s = v / 255.0;
      return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c.r) + 0.7152 * channel(c.g) + 0.0722 * channel(c.b);
  };
  double la = luminance(a), lb = luminance(b);
  // The lighter colour goes on top, so the argument order does not matter. White on black gives
  // 1.05 / 0.05 = 21, equal colours give 1.
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

std::string DomText(const std::string& dom) {
  std::string text;
  size_t i = 0;
  while (i < dom.size()) {
    if (dom[i] == '<') {
      size_t end = dom.find('>', i);
      if (end == std::string::npos) break;
      std::string tag = dom.substr(i + 1, end - i - 1);
      i = end + 1;
      for (const char* skipped : {"style", "title"}) {
        if (tag.rfind(skipped, 0) == 0) {
          size_t close = dom.find(std::string("</") + skipped, i);
          // Stops at the closing tag, which the next round removes like any other; without one,
          // the rest of the dump is dropped.
          i = close == std::string::npos ? dom.size() : close;
        }
      }
      continue;
    }
    if (dom[i] == '&') {
      size_t end = dom.find(';', i);
      // An ampersand that starts none of the known entities is copied as it is. Decoded text is
      // not scanned again, so "&amp;lt;" yields "&lt;" and not "<".
      std::string entity = end == std::string::npos ? "" : dom.substr(i, end - i + 1);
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
  for (size_t i = dom.find('<'); i != std::string::npos; i = dom.find('<', i + 1)) {
    size_t start = i + 1;
    size_t end = start;
    while (end < dom.size() && std::isalnum(static_cast<unsigned char>(dom[end]))) ++end;
    if (end == start) continue;  // a closing tag or the doctype
    std::string name = dom.substr(start, end - start);
    bool seen = false;
    // A linear search is enough for the few distinct names of a page, and the vector keeps the
    // order of first appearance.
    for (const std::string& n : names) seen = seen || n == name;
    if (!seen) names.push_back(name);
  }
  std::string joined;
  for (const std::string& n : names) joined += (joined.empty() ? "" : " ") + n;
  return joined;
}

}  // namespace e2e
