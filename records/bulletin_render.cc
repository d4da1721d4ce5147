#include "records/bulletin_render.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

#include "door/cp437.h"
#include "door/door.h"
#include "platform/pc_colours.h"

namespace {

// Control bytes could move the cursor or start an escape sequence in the output, so they are left
// out. The unsigned cast matters: with a signed char, bytes from 80h up would compare below 20h
// and be lost.
bool Visible(char c) {
  auto byte = static_cast<unsigned char>(c);
  return byte >= 0x20 && byte != 0x7F;
}

// The PC's sixteen text colours, as a VGA card shows them: the page sets
// colours by RGB, the ANSI text by number (ColourSgr).
constexpr const char* kPalette[16] = {
    "#000000", "#0000aa", "#00aa00", "#00aaaa", "#aa0000", "#aa00aa",
    "#aa5500", "#aaaaaa", "#555555", "#5555ff", "#55ff55", "#55ffff",
    "#ff5555", "#ff55ff", "#ffff55", "#ffffff",
};

struct Rgb {
  double r, g, b;  // 0..255
};

Rgb ParseHex(const char* hex) {
  unsigned r = 0, g = 0, b = 0;
  std::sscanf(hex, "#%2x%2x%2x", &r, &g, &b);
  return {double(r), double(g), double(b)};
}

// WCAG's relative luminance and contrast ratio.
double Luminance(Rgb c) {
  auto channel = [](double v) {
    v /= 255.0;
    return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * channel(c.r) + 0.7152 * channel(c.g) + 0.0722 * channel(c.b);
}

double Contrast(Rgb a, Rgb b) {
  double la = Luminance(a), lb = Luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The colour a run's letters get on the page: "" where the PC's colour
// reads well on its background (WCAG's 4.5:1), else that colour moved
// toward black or white, whichever gets there in fewer steps, so that
// yellow stays yellowish.
std::string ComputeReadableColour(int foreground, int background) {
  constexpr double kReadable = 4.5;
  Rgb fg = ParseHex(kPalette[foreground]), bg = ParseHex(kPalette[background]);
  if (Contrast(fg, bg) >= kReadable) return "";
  Rgb chosen = Contrast({0, 0, 0}, bg) > Contrast({255, 255, 255}, bg) ? Rgb{0, 0, 0}
                                                                         : Rgb{255, 255, 255};
  bool found = false;
  for (int step = 1; step <= 20 && !found; ++step) {
    double t = step / 20.0;
    for (double target : {0.0, 255.0}) {
      Rgb mixed = {fg.r + (target - fg.r) * t, fg.g + (target - fg.g) * t,
                   fg.b + (target - fg.b) * t};
      if (Contrast(mixed, bg) >= kReadable) {
        chosen = mixed;
        found = true;
        break;
      }
    }
  }
  char hex[8];
  std::snprintf(hex, sizeof hex, "#%02x%02x%02x", static_cast<unsigned>(std::lround(chosen.r)),
                static_cast<unsigned>(std::lround(chosen.g)),
                static_cast<unsigned>(std::lround(chosen.b)));
  return hex;
}

const std::string kNoColour;

// The same, worked out once for each of the 16 x 8 pairs: a page has a run
// per colour change, and each would otherwise do the arithmetic again.
const std::string& ReadableColour(int foreground, int background) {
  static const std::vector<std::string> table = [] {
    std::vector<std::string> colours;
    for (int fg = 0; fg < 16; ++fg)
      for (int bg = 0; bg < 8; ++bg) colours.push_back(ComputeReadableColour(fg, bg));
    return colours;
  }();
  return table[static_cast<size_t>(foreground * 8 + background)];
}

// Words, names and numbers are read; blocks, lines and dots are art and
// keep the PC's colours.
bool HasReadableText(std::string_view cp437) {
  for (char c : cp437)
    if (std::isalnum(static_cast<unsigned char>(c))) return true;
  return false;
}

}  // namespace

std::vector<PipedRun> PipedRuns(const std::vector<std::string>& lines) {
  RenderColours colours;
  return PipedRunsFrom(lines, colours);
}

std::vector<PipedRun> PipedRunsFrom(const std::vector<std::string>& lines,
                                    RenderColours& colours) {
  std::vector<PipedRun> runs;
  int& foreground = colours.foreground;
  int& background = colours.background;
  auto add_text = [&](std::string_view text) {
    if (runs.empty() || runs.back().line_end || runs.back().foreground != foreground ||
        runs.back().background != background) {
      runs.push_back({foreground, background, "", false});
    }
    std::string& run_text = runs.back().text;
    for (char c : text)
      if (Visible(c)) run_text += c;
  };
  auto add_line_end = [&] { runs.push_back({foreground, background, "", true}); };
  for (const std::string& line : lines) {
    for (size_t i = 0; i < line.size();) {
      PipeCode code = ReadPipeCode(line, i);
      switch (code.kind) {
        case PipeCode::kText: add_text(std::string_view(line).substr(i, code.length)); break;
        case PipeCode::kForeground: foreground = code.colour; break;
        case PipeCode::kBackground: background = code.colour; break;
        case PipeCode::kClearScreen: break;  // a document has no screen to clear
        case PipeCode::kLineBreak: add_line_end(); break;
      }
      i += code.length;
    }
    add_line_end();
  }
  return runs;
}

std::string PipedToAnsi(const std::vector<std::string>& lines) {
  return RunsToAnsi(PipedRuns(lines));
}

std::string RunsToAnsi(const std::vector<PipedRun>& runs) {
  int shown_foreground = 7;
  return std::string(kAnsiHead) + AnsiBody(runs, shown_foreground) + kAnsiTail;
}

std::string AnsiBody(const std::vector<PipedRun>& runs, int& shown_foreground) {
  std::string out;
  int shown_background = 0;
  for (const PipedRun& run : runs) {
    if (run.line_end) {
      // A coloured background left on at a line end would paint the next
      // line when the terminal scrolls.
      if (shown_background != 0) {
        shown_background = 0;
        out += ColourSgr(shown_foreground, 0);
      }
      out += "\r\n";
      continue;
    }
    if (run.foreground != shown_foreground || run.background != shown_background) {
      shown_foreground = run.foreground;
      shown_background = run.background;
      out += ColourSgr(shown_foreground, shown_background);
    }
    out += run.text;
  }
  return out;
}

std::string PipedToPlainText(const std::vector<std::string>& lines) {
  return RunsToPlainText(PipedRuns(lines));
}

std::string RunsToPlainText(const std::vector<PipedRun>& runs) {
  std::string out;
  for (const PipedRun& run : runs) out += run.line_end ? "\r\n" : run.text;
  return out;
}

std::string HtmlText(std::string_view cp437) {
  std::string out;
  for (char c : cp437) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: AppendUtf8(out, Cp437ToUnicode(static_cast<uint8_t>(c))); break;
    }
  }
  return out;
}

std::string PipedToHtml(std::string_view title, const std::vector<std::string>& lines) {
  return RunsToHtml(title, PipedRuns(lines));
}

std::string RunsToHtml(std::string_view title, const std::vector<PipedRun>& runs) {
  return HtmlHead(title) + HtmlBody(runs) + kHtmlTail;
}

std::string HtmlHead(std::string_view title) {
  std::string out =
      "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<title>" +
      HtmlText(title) +
      "</title>\n<style>\n"
      "body { background: #000000; color: #aaaaaa; margin: 1em; }\n"
      "pre.screen { font-family: \"DejaVu Sans Mono\", \"Liberation Mono\", Consolas, "
      "\"Courier New\", monospace; font-size: 16px; line-height: 1.25; margin: 0; }\n"
      // Each run fills its whole line, so a background never covers the
      // descenders of the line above (g, y, p, j) and rows of background
      // meet without a gap.
      "pre.screen span { display: inline-block; height: 1.25em; vertical-align: top; }\n";
  for (int colour = 0; colour < 16; ++colour)
    out += ".f" + std::to_string(colour) + " { color: " + kPalette[colour] + "; }\n";
  for (int colour = 0; colour < 8; ++colour)
    out += ".b" + std::to_string(colour) + " { background: " + kPalette[colour] + "; }\n";
  out += "</style>\n</head>\n<body>\n<pre class=\"screen\">";
  return out;
}

std::string HtmlBody(const std::vector<PipedRun>& runs) {
  std::string out;
  for (const PipedRun& run : runs) {
    if (run.line_end) {
      out += "\n";
      continue;
    }
    out += "<span class=\"f" + std::to_string(run.foreground);
    if (run.background != 0) out += " b" + std::to_string(run.background);
    out += "\"";
    const std::string& readable = HasReadableText(run.text)
                                      ? ReadableColour(run.foreground & 15, run.background & 7)
                                      : kNoColour;
    if (!readable.empty()) out += " style=\"color: " + readable + "\"";
    out += ">" + HtmlText(run.text) + "</span>";
  }
  return out;
}
