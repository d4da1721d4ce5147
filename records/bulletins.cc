#include "records/bulletins.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "door/door.h"
#include "door/game_settings.h"
#include "door/sysop_log.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "records/bulletin_render.h"
#include "records/player.h"
#include "records/ranking.h"

namespace {

constexpr int kBoxEntries = 16;
constexpr int kBoxWidth = 39;
constexpr char kTopTitle[] = "Zelvina: top virii";

// A failure is worth a line in the sysop log; the same failure again at
// every save is not.
int logged_error = 0;

std::string Today() {
  LocalTime now = NowLocal();
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", now.year, now.month, now.day);
  return text;
}

// The lines of one box with the entries first..last (none when last <
// first). Every line starts in the box colour, so the box stands the same
// wherever it is put.
std::vector<std::string> BoxLines(const ScoreImage& image, int first, int last) {
  std::vector<std::string> lines = TopBoxTopLines();
  for (int k = first; k <= last; ++k) lines.push_back(TopRowLine(TopEntryText(image[k])));
  for (const std::string& line : TopBoxBottomLines()) lines.push_back(line);
  for (std::string& line : lines) line = "|16|05" + line;
  return lines;
}

}  // namespace

std::vector<std::string> TopBulletinLines(const ScoreImage& image) {
  ScoreImage sorted = image;
  // A record whose first visit was cut short shows the starting values its
  // next load gives it, not a size of 0.
  for (int slot = 1; slot <= kPlayerSlots; ++slot)
    if (sorted[slot].slot_free == 0) RestoreStartingValues(sorted[slot]);
  SortScoreImage(sorted);
  int count = FirstFreeSlot(sorted);
  count = count == 0 ? kPlayerSlots : count - 1;
  std::vector<std::string> lines = {
      "|13Zelvina |05\xFA |15top virii |05\xFA |07" + IntToStr(count) +
          (count == 1 ? " virus" : " viruses") + " on the hard drive",
      ""};
  // Pairs of boxes, as the top list's pages show them; the bulletin has
  // room for every virus.
  for (int first = 1; first == 1 || first <= count; first += 2 * kBoxEntries) {
    int left_last = std::min(count, first + kBoxEntries - 1);
    std::vector<std::string> left = BoxLines(sorted, first, left_last);
    std::vector<std::string> right;
    int right_first = first + kBoxEntries;
    if (count >= right_first)
      right = BoxLines(sorted, right_first, std::min(count, right_first + kBoxEntries - 1));
    for (size_t i = 0; i < std::max(left.size(), right.size()); ++i) {
      std::string line = i < left.size() ? left[i] : std::string(kBoxWidth, ' ');
      if (i < right.size()) line += " " + right[i];
      lines.push_back(line);
    }
    lines.emplace_back();
  }
  // What the marks after the names mean.
  lines.push_back("|02A |07alive|08, |04D |07dead until the next day's first visit");
  return lines;
}

std::vector<std::string> BulletinPage(const std::vector<std::string>& lines) {
  // Every page says whose board it is and on which day it was written.
  const std::string& board = game_settings.board_name;
  std::vector<std::string> page = {
      (board.empty() ? std::string() : "|15" + board + " |08\xFA ") + "|07Zelvina |08\xFA |07" +
          Today(),
      ""};
  page.insert(page.end(), lines.begin(), lines.end());
  return page;
}

void UpdateBulletin(const std::string& base, std::string_view title,
                    const std::vector<std::string>& lines) {
  NoteBulletinError(base, WriteBulletin(kBulletinDir, base, title, lines));
}

void NoteBulletinError(const std::string& base, int error) {
  if (error == logged_error) return;
  logged_error = error;
  if (error == 0) return;
  const bool refused = error == ELOOP || error == EPERM;
  LogEvent(std::string("bulletin not written: ") + kBulletinDir + "/" + base + ": " +
           (refused ? std::string("the folder is a link or not this user's; no bulletins written")
                    : IoErrorReason(error)));
}

int WriteBulletin(const std::string& dir, const std::string& base, std::string_view title,
                  const std::vector<std::string>& lines) {
  std::vector<PipedRun> runs = PipedRuns(BulletinPage(lines));
  return WriteBulletinDocuments(dir, base, RunsToAnsi(runs), RunsToPlainText(runs),
                                RunsToHtml(title, runs));
}

int WriteBulletinDocuments(const std::string& dir, const std::string& base,
                           const std::string& ans, const std::string& txt,
                           const std::string& html) {
  if (::mkdir(dir.c_str(), 0755) != 0 && errno != EEXIST) return errno;
  // In a game directory others may write, the folder may be a link to
  // somewhere else or a folder of theirs: nothing is written there.
  if (int error = CheckOwnFolder(dir)) return error;
  std::string path = dir + "/" + base;
  int first_error = 0;
  for (const auto& [suffix, bytes] : {std::pair<const char*, const std::string&>{".ans", ans},
                                      {".txt", txt},
                                      {".html", html}}) {
    int error = ReplaceFileUnflushed(path + suffix, bytes);
    if (first_error == 0) first_error = error;
  }
  return first_error;
}

void UpdateTopBulletins(const ScoreImage& image) {
  UpdateBulletin("top", kTopTitle, TopBulletinLines(image));
}

int WriteTopBulletins(const std::string& dir, const ScoreImage& image) {
  return WriteBulletin(dir, "top", kTopTitle, TopBulletinLines(image));
}
