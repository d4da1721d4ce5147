/*
 * Starts a Node child process that holds the terminal and talks to it over two pipes, one request
 * and one reply at a time. Each call writes a verb, with a counted payload where it has one, and
 * blocks until the reply is in, so requests never overlap. Replies to fed bytes gather until the
 * test takes them, while a dump is parsed into a screen of plain cells. The remaining functions
 * work on such a screen alone: they compare two as they look, or work out the RGB colours a
 * black-on-white terminal would show.
 */
#include "tests/e2e/harness_xterm.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <stdexcept>

#include "door/cp437.h"
#include "tests/e2e/harness.h"

// POSIX leaves it to the program to declare this.
extern char** environ;

namespace e2e {

namespace {

// The host's reply is a line "ok N" and N bytes; a host that died or hangs
// fails the test that asked.
void WriteAll(int fd, std::string_view bytes) {
  // A pipe may take only part of the bytes, so what was written is cut off the front and the rest
  // is tried again.
  while (!bytes.empty()) {
    ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) throw std::runtime_error("the xterm.js host stopped reading");
    bytes.remove_prefix(static_cast<size_t>(n));
  }
}

// Reads up to size bytes into out; waits at most the scaled 20 s for each.
void ReadSome(int fd, std::string& out, size_t size) {
  struct pollfd p = {fd, POLLIN, 0};
  int ready;
  do {
    ready = poll(&p, 1, ScaledMs(20000));
  } while (ready < 0 && errno == EINTR);
  char buffer[16384];
  ssize_t n = ready > 0 ? read(fd, buffer, std::min(sizeof buffer, size)) : -1;
  // A timeout, the end of the host's output and a read error all end here.
  if (n <= 0) throw std::runtime_error("no answer from the xterm.js host");
  out.append(buffer, static_cast<size_t>(n));
}

std::string ReadReply(int fd) {
  // Read byte by byte up to the newline, so that no payload is swallowed with the header. The
  // payload loop then asks only for what is still due, which leaves the pipe empty for the next
  // reply.
  std::string header;
  while (header.empty() || header.back() != '\n') ReadSome(fd, header, 1);
  header.pop_back();
  if (header.rfind("ok ", 0) != 0) throw std::runtime_error("xterm.js host: " + header);
  size_t size = std::stoul(header.substr(3));
  std::string payload;
  while (payload.size() < size) ReadSome(fd, payload, size - payload.size());
  return payload;
}

// The first letter tells the kind: "d" is the default, "p200" palette entry 200 in decimal, and
// after another letter the rest is hexadecimal RGB, 010203 giving 0x010203.
TermColour ParseColour(const std::string& word) {
  TermColour colour;
  if (word.empty() || word[0] == 'd') return colour;
  colour.kind = word[0] == 'p' ? TermColour::kPalette : TermColour::kRgb;
  colour.value = static_cast<uint32_t>(std::stoul(word.substr(1), nullptr, word[0] == 'p' ? 10 : 16));
  return colour;
}

// Stock xterm's first 16 colours.
constexpr uint32_t kSixteen[16] = {0x000000, 0xCD0000, 0x00CD00, 0xCDCD00, 0x0000EE, 0xCD00CD,
                                   0x00CDCD, 0xE5E5E5, 0x7F7F7F, 0xFF0000, 0x00FF00, 0xFFFF00,
                                   0x5C5CFF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};

std::string Describe(const TermColour& colour) {
  switch (colour.kind) {
    case TermColour::kDefault: return "default";
    case TermColour::kPalette: return "colour " + std::to_string(colour.value);
    case TermColour::kRgb: {
      // Room for "#", six digits and the closing zero.
      char text[8];
      snprintf(text, sizeof text, "#%06X", colour.value);
      return text;
    }
  }
  return "?";
}

// A cell as "'x' on colour 0 in colour 7, bold".
std::string Describe(const TermCell& cell) {
  std::string text = "'";
  // The harness's own test matches this wording, text colour after "in" and background after "on".
  AppendUtf8(text, cell.code == 0 ? U' ' : cell.code);
  text += "' in " + Describe(cell.fg) + " on " + Describe(cell.bg);
  const std::pair<bool, const char*> flags[] = {
      {cell.bold, "bold"},     {cell.dim, "dim"},         {cell.italic, "italic"},
      {cell.underline, "underline"}, {cell.blink, "blink"}, {cell.inverse, "inverse"},
      {cell.invisible, "hidden"}};
  for (const auto& [on, name] : flags)
    if (on) text += std::string(", ") + name;
  return text;
}

// The cell as the eye sees it: an empty cell is a space, and a space's
// text colour and its bold or blink show nowhere (unless inverse or
// underlined).
TermCell Look(TermCell cell) {
  // Done first, so that the test below covers erased cells and written spaces alike. The
  // background is left as it is and still counts as a difference.
  if (cell.code == 0) cell.code = U' ';
  if (cell.code == U' ' && !cell.inverse && !cell.underline) {
    cell.fg = TermColour{};
    cell.bold = cell.dim = cell.italic = cell.blink = cell.invisible = false;
  }
  return cell;
}

}  // namespace

// Each column gives one character, but characters beyond ASCII take several bytes, so a byte
// offset in the result is a column only in plain text.
std::string TermScreen::Row(int row) const {
  std::string text;
  for (int column = 1; column <= columns; ++column) {
    char32_t code = At(column, row).code;
    AppendUtf8(text, code == 0 ? U' ' : code);
  }
  return text;
}

std::string TermScreen::Differences(const TermScreen& other, int at_most) const {
  std::ostringstream out;
  // Sizes come first because At() computes its index from each screen's own width.
  if (columns != other.columns || rows != other.rows) {
    out << "size " << columns << "x" << rows << " against " << other.columns << "x"
        << other.rows << "\n";
    return out.str();
  }
  int shown = 0;
  for (int row = 1; row <= rows; ++row) {
    bool row_differs = false;
    for (int column = 1; column <= columns; ++column) {
      if (Look(At(column, row)) == Look(other.At(column, row))) continue;
      if (!row_differs && shown < at_most) {
        out << "row " << row << " from column " << column << ": "
            << Describe(At(column, row)) << " against " << Describe(other.At(column, row))
            << ":\n  " << Row(row) << "\n  " << other.Row(row) << "\n";
      }
      // Counts a differing row once, at its first differing cell, even when it is no longer
      // printed. With at_most 8 and ten such rows, eight are described and the last line says 10.
      if (!row_differs) ++shown;
      row_differs = true;
    }
  }
  if (shown > at_most) out << "... " << shown << " rows differ\n";
  if (cursor_column != other.cursor_column || cursor_row != other.cursor_row) {
    out << "cursor " << cursor_column << "," << cursor_row << " against "
        << other.cursor_column << "," << other.cursor_row << "\n";
  }
  return out.str();
}

XtermTerminal::XtermTerminal(XtermOptions options) : options_(options) {
  int in[2], out[2];
  // Close-on-exec keeps these ends out of other programs started later; one holding the write end
  // would keep the host from seeing the end of its input. The copies dup2 makes lack the flag, so
  // the host keeps its 0 and 1.
  if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) {
    throw std::runtime_error("no pipes for the xterm.js host");
  }
  std::string node = ZELVINA_NODE;
  std::string script = ZELVINA_SOURCE_DIR "/tests/e2e/xterm/host.js";
  std::string columns = std::to_string(options_.columns);
  std::string rows = std::to_string(options_.rows);
  std::string mode = options_.putty_backspace ? "putty" : "xterm";
  std::vector<char*> argv = {node.data(), script.data(), columns.data(), rows.data(),
                             mode.data(), nullptr};
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    // The caller's own Node settings are dropped, so they can't change how the host runs.
    if (std::string_view(*e).rfind("NODE_", 0) != 0) env.push_back(*e);
  }
  env.push_back("NODE_PATH=" ZELVINA_BUILD_DIR "/xterm/node_modules");
  std::vector<char*> envp;
  // Pointers are taken only once env is complete, since a growing vector moves its strings.
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  pid_ = fork();
  if (pid_ == 0) {
    dup2(in[0], 0);
    dup2(out[1], 1);
    execve(node.c_str(), argv.data(), envp.data());
    _exit(127);
  }
  // With the parent's copy of out[1] left open, a dead host would never show as end of file, only
  // as a timeout.
  close(in[0]);
  close(out[1]);
  to_host_ = in[1];
  from_host_ = out[0];
  if (pid_ < 0) throw std::runtime_error("could not start the xterm.js host");
}

XtermTerminal::~XtermTerminal() {
  if (to_host_ >= 0) close(to_host_);  // the host ends at the end of its input
  if (from_host_ >= 0) close(from_host_);
  if (pid_ > 0) {
    int status;
    // Zero means still running. The loop below allows 100 waits of 10 ms, about a second.
    if (waitpid(pid_, &status, WNOHANG) == 0) {
      // Gone within a moment, or stopped.
      for (int i = 0; i < 100 && waitpid(pid_, &status, WNOHANG) == 0; ++i) usleep(10000);
      // Fails once the loop has reaped the host; otherwise it is killed and reaped here, leaving
      // no zombie.
      if (kill(pid_, 0) == 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, &status, 0);
      }
    }
  }
}

std::string XtermTerminal::Request(std::string_view verb, std::string_view payload,
                                   bool with_payload) {
  std::string request(verb);
  // Counts bytes, as in "feed 3" before "abc". An empty paste still sends "paste 0", whereas
  // "dump" and "key up" carry no count.
  if (with_payload) request += " " + std::to_string(payload.size());
  request += "\n";
  request += payload;
  WriteAll(to_host_, request);
  return ReadReply(from_host_);
}

void XtermTerminal::Feed(std::string_view bytes) {
  // Appended, as several feeds may pass before TakeAnswers. CP437 bytes are converted first, so
  // the count sent is that of the converted text.
  answers_ += Request("feed", options_.utf8 ? std::string(bytes) : Cp437TerminalText(bytes),
                      true);
}

std::string XtermTerminal::TakeAnswers() {
  std::string taken;
  taken.swap(answers_);
  return taken;
}

std::string XtermTerminal::Key(std::string_view name) {
  // The name is part of the request line, so it must not contain a newline.
  return Request("key " + std::string(name), "", false);
}

std::string XtermTerminal::Paste(std::string_view text) {
  return Request("paste", text, true);
}

TermScreen XtermTerminal::Screen() {
  // The dump is words parted by white space: one skipped, six numbers, then four words for each
  // cell, row by row. A cell without flags still needs a filler word, or the next cell's code
  // would be read as its flags.
  std::istringstream in(Request("dump", "", false));
  TermScreen screen;
  screen.columns = options_.columns;
  screen.rows = options_.rows;
  std::string word;
  int application = 0, bracketed = 0;
  in >> word >> screen.cursor_column >> screen.cursor_row >> application >> bracketed >>
      screen.wrapped_backspaces >> screen.scrolled_since_clear;
  screen.application_cursor = application != 0;
  screen.bracketed_paste = bracketed != 0;
  screen.cells.resize(static_cast<size_t>(screen.columns * screen.rows));
  for (TermCell& cell : screen.cells) {
    uint32_t code = 0;
    std::string fg, bg, flags;
    // A bad number in the header also ends here, because a failed stream stays failed.
    if (!(in >> code >> fg >> bg >> flags)) throw std::runtime_error("short screen dump");
    cell.code = code;
    cell.fg = ParseColour(fg);
    cell.bg = ParseColour(bg);
    for (char f : flags) {
      switch (f) {
        case 'b': cell.bold = true; break;
        case 'd': cell.dim = true; break;
        case 'i': cell.italic = true; break;
        case 'u': cell.underline = true; break;
        case 'k': cell.blink = true; break;
        case 'v': cell.inverse = true; break;
        case 'h': cell.invisible = true; break;
      }
    }
  }
  return screen;
}

// Expects 0 to 255.
uint32_t LightThemeRgb(int index) {
  if (index < 16) return kSixteen[index];
  if (index < 232) {
    // The 6 x 6 x 6 cube: 0, then 95 and up by 40.
    int i = index - 16;
    auto level = [](int v) { return static_cast<uint32_t>(v == 0 ? 0 : 55 + v * 40); };
    // Index 200 gives i = 184: red 184 / 36 = 5 is 255, green 30 % 6 = 0 is 0, blue 184 % 6 = 4 is
    // 215, so FF00D7.
    return level(i / 36) << 16 | level(i / 6 % 6) << 8 | level(i % 6);
  }
  // From 8 at index 232 to 238 at 255, so never pure black or white.
  uint32_t grey = static_cast<uint32_t>(8 + (index - 232) * 10);
  return grey << 16 | grey << 8 | grey;
}

SeenColours SeenOnLightTheme(const TermCell& cell) {
  auto rgb = [](const TermColour& c, uint32_t fallback, bool brighten) {
    switch (c.kind) {
      case TermColour::kDefault: return fallback;
      case TermColour::kPalette:
        // Bold yellow, palette 3, is read as 11, FFFF00. Entries from 8 up, RGB values and the
        // default colour are not brightened.
        return LightThemeRgb(static_cast<int>(brighten && c.value < 8 ? c.value + 8 : c.value));
      case TermColour::kRgb: return c.value;
    }
    return fallback;
  };
  uint32_t fg = rgb(cell.fg, kLightThemeText, cell.bold);
  uint32_t bg = rgb(cell.bg, kLightThemeBackground, false);
  if (!cell.inverse) return {fg, bg, cell.bg.kind == TermColour::kDefault};
  // The swap comes after brightening, so a bold inverse cell has the bright colour as its
  // background. A default text colour now fills the cell, hence the test on fg.
  return {bg, fg, cell.fg.kind == TermColour::kDefault};
}

std::string LightBackgroundFaults(const TermScreen& screen) {
  std::ostringstream out;
  int found = 0;
  for (int row = 1; row <= screen.rows; ++row) {
    for (int column = 1; column <= screen.columns; ++column) {
      const TermCell& cell = screen.At(column, row);
      SeenColours seen = SeenOnLightTheme(cell);
      const char* fault = nullptr;
      // Tested first, so a cell with both faults is reported once, as unreadable: bold white on
      // the default background is FFFFFF on FFFFFF.
      if (cell.Visible() && seen.fg == seen.bg) {
        fault = "text in its background's colour";
      } else if (seen.terminal_background) {
        fault = cell.Visible() ? "text on the terminal's background"
                               : "blank on the terminal's background";
      }
      if (fault == nullptr) continue;
      // Counts past three without printing; five faults give three entries and then "... 5 cells".
      if (found++ < 3) {
        out << "row " << row << " column " << column << ": " << fault << " in\n  "
            << screen.Row(row) << "\n";
      }
    }
  }
  if (found > 3) out << "... " << found << " cells\n";
  return out.str();
}

}  // namespace e2e
