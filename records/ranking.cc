// Ranking by max_size and the top virii list. The sort works on the image
// in memory, so the file is written once, atomically.
#include "records/ranking.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "door/door.h"
#include "platform/files.h"
#include "records/player.h"
#include "records/score_store.h"

int SortScoreImage(ScoreImage& image, int tracked_slot) {
  // In-use records first, biggest maximum size first, equal sizes in their
  // stored order; the free records after them, in their stored order. Each
  // entry carries the slot it came from, so the tracked record is found.
  std::vector<std::pair<Player, int>> entries;
  entries.reserve(kPlayerSlots);
  for (int slot = 1; slot <= kPlayerSlots; ++slot) entries.push_back({image[slot], slot});
  std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
    bool a_used = a.first.slot_free == 0, b_used = b.first.slot_free == 0;
    if (a_used != b_used) return a_used;
    return a_used && a.first.max_size > b.first.max_size;
  });
  int tracked = 0;
  for (int slot = 1; slot <= kPlayerSlots; ++slot) {
    image[slot] = entries[slot - 1].first;
    if (entries[slot - 1].second == tracked_slot) tracked = slot;
  }
  return tracked;
}

void DrawSpinner(int column, int row, int colour, int phase) {
  const char* shape = nullptr;
  switch (phase) {
    case 1: shape = "\xFA"; break;
    case 2: case 6: shape = "\xF9"; break;
    case 3: case 5: shape = "*"; break;
    case 4: shape = "\x0F"; break;
    default: return;
  }
  MoveCursor(column, row);
  SetForeground(colour);
  SendRaw(shape);
}

void ShowSortHeading() {
  ClearScreen();
  WritePiped("|05Sorting High Scores |15[ ]");
  // The sort in memory is done at once: one phase, the first the slow sort
  // would draw. A key the caller typed meanwhile stays for the next prompt.
  DrawSpinner(22, 1, 9, 2);
}

void SortScores() {
  ShowSortHeading();
  ChangeScores([](ScoreFile& file) {
    if (!file.existed) return;
    SortScoreImage(file.image);
    file.changed = true;
  });
}

std::string TopEntryText(const Player& p) {
  std::string size_text = IntToStr(p.max_size) + " ";
  int width = 29 - static_cast<int>(size_text.size());
  std::string status = p.dead ? "|04D" : "|02A";
  // A name too long for the entry is cut to leave room for the blank and
  // the mark, which would otherwise be cut away with the end of the name:
  // a dead virus with a long name would show no D.
  std::string name = ShownVirusName(p);
  int name_room = width - 2;
  if (static_cast<int>(StripCodes(name).size()) > name_room) name = PadVisible(name, name_room);
  return PadVisibleDots("|00" + name + " " + status + "|08", width) + " " + size_text;
}

namespace {

// Writes one line of a box: at the cursor for the left box, at column 41 of
// the given row for the right one.
void BoxLine(const std::string& text, bool right, int row, bool line_end = true) {
  if (right) MoveCursor(41, row);
  if (line_end) WritePipedLine(text);
  else WritePiped(text);
}

}  // namespace

std::vector<std::string> TopBoxTopLines(const std::string& title, int width) {
  // The title row's dots and borders take 14 columns; the rest centres it.
  size_t title_width = static_cast<size_t>(width - 14);
  std::string shown = title.substr(0, title_width);
  size_t left = (title_width - shown.size()) / 2;
  std::string centred = std::string(left, ' ') + shown +
                        std::string(title_width - left - shown.size(), ' ');
  std::string rule(static_cast<size_t>(width - 2), '\xC4');
  return {"|05\xDA" + rule + "\xBF",
          "|05\xB3 |08\xFA|05\xFA|13\xFA\xFA |15" + centred +
              " |13\xFA\xFA|05\xFA|08\xFA |05\xB3",
          "|05\xC3" + rule + "\xB4",
          "|05\xB3 |15|23" + std::string(static_cast<size_t>(width - 4), '\xDF') + "|16 |05\xB3"};
}

std::string TopRowLine(const std::string& text) {
  return "\xB3 |15\xDB|23 " + text + "  |08|16\xDB |05\xB3";
}

std::vector<std::string> TopBoxBottomLines(int width) {
  return {"|05\xB3 |08|23" + std::string(static_cast<size_t>(width - 4), '\xDC') + "|16 |05\xB3",
          "|05\xC0" + std::string(static_cast<size_t>(width - 2), '\xC4') + "\xD9"};
}

void DrawTopBoxTop(bool right, const std::string& title, int width) {
  std::vector<std::string> lines = TopBoxTopLines(title, width);
  for (size_t i = 0; i < lines.size(); ++i) BoxLine(lines[i], right, static_cast<int>(i) + 1);
}

void DrawTopRow(const std::string& text, int row, bool right) {
  BoxLine(TopRowLine(text), right, row + 4);
}

void DrawTopBoxBottom(bool right, bool follow, int row, int width) {
  int first = follow ? row : 21;
  std::vector<std::string> lines = TopBoxBottomLines(width);
  BoxLine(lines[0], right, first);
  BoxLine(lines[1], right, first + 1);
}

namespace {

// The pause under a page, at the cursor, which stands at the start of the
// given row. The first page's note goes beside it from column 41. Returns
// false when the caller asked to stop.
bool PausePage(const TopPagesOptions& options, bool first_page, bool more_follows,
               bool* continuous, int row) {
  if (first_page && !options.first_page_note.empty()) {
    MoveCursor(41, row);
    WritePiped(options.first_page_note);
    MoveCursor(1, row);
  }
  // The last page, and every page of a list that asks nothing, ends in the
  // top list's own any-key pause.
  if (!options.ask_more || !more_follows) {
    PressAnyKey();
    return true;
  }
  if (*continuous) return true;
  int answer = hooks.more_prompt ? hooks.more_prompt() : MorePrompt();
  if (answer == 3) *continuous = true;
  return answer != 2;
}

}  // namespace

void ShowTopPages(const std::vector<std::string>& entries, const std::string& title,
                  int max_pages, const TopPagesOptions& options) {
  int count = static_cast<int>(entries.size());
  bool continuous = false;
  int left_width = options.wide ? kWideTopBoxWidth : kTopBoxWidth;
  ClearScreen();
  for (int page = 0; max_pages == 0 || page < max_pages; ++page) {
    int left_first = page * (options.wide ? 16 : 32) + 1;
    int right_first = left_first + 16;
    int left_last = count < left_first + 15 ? count : left_first + 15;
    if (count >= left_first || page == 0) {
      DrawTopBoxTop(false, title, left_width);
      for (int k = left_first; k <= left_last; ++k)
        DrawTopRow(entries[k - 1], k - left_first + 1, false);
      DrawTopBoxBottom(false, false, 0, left_width);
    }
    if (options.wide || count < right_first) {
      // The pause goes on the line under the left box: its top (4 lines),
      // its rows and its bottom (2 lines); row 23 under a full box.
      bool more_follows = options.wide && count > left_last && page + 1 != max_pages;
      int row = 7 + left_last - left_first + 1;
      if (!PausePage(options, page == 0, more_follows, &continuous, row) || !more_follows) return;
      ClearScreen();
      continue;
    }
    DrawTopBoxTop(true, title);
    int last = count < right_first + 15 ? count : right_first + 15;
    for (int k = right_first; k <= last; ++k)
      DrawTopRow(entries[k - 1], k - right_first + 1, true);
    bool full = last == right_first + 15;
    DrawTopBoxBottom(true, !full, last - right_first + 6);
    bool more_follows = count > last && page + 1 != max_pages;
    MoveCursor(1, 23);
    if (!PausePage(options, page == 0, more_follows, &continuous, 23) || !more_follows) return;
    ClearScreen();
  }
}

void ShowTopList() {
  // The list shows the records as this store left them: no second read.
  ShowSortHeading();
  ScoreImage image;
  if (!StorePlayer(&image)) LoadScoreImage(image);
  WritePipedLine("");
  // Every virus in use, in file order: the save has just put them first,
  // and a hole left by another node's deletion hides nobody behind it.
  std::vector<std::string> entries;
  for (int slot = 1; slot <= kPlayerSlots; ++slot)
    if (SlotInUse(image, slot)) entries.push_back(TopEntryText(image[slot]));
  ShowTopPages(entries, "top virii", 3);
}
