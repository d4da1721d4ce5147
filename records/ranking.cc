// Ranking by max_size and the top virii list. The sort works on the image
// in memory and yields the order the slow pair-by-pair exchange on disk
// would, so the file is written once, atomically.
#include "records/ranking.h"

#include <utility>

#include "door/door.h"
#include "platform/files.h"
#include "records/player.h"

bool PairOutOfOrder(const Player& a, const Player& b) {
  return a.max_size < b.max_size && (a.slot_free == 0 || b.slot_free == 0);
}

int SortScoreImage(ScoreImage& image, int tracked_slot) {
  int first_free = FirstFreeSlot(image);
  int n = first_free == 0 ? kPlayerRecords : first_free;
  int last_checked = n - 1 < kPlayerSlots - 1 ? n - 1 : kPlayerSlots - 1;
  // Out-of-order pairs (i, i+1) with i in 1..last_checked, kept up to date
  // across exchanges instead of re-reading the run after every step.
  auto pair_bad = [&](int i) {
    return i >= 1 && i <= last_checked && PairOutOfOrder(image[i], image[i + 1]);
  };
  int bad = 0;
  for (int i = 1; i <= last_checked; ++i) bad += pair_bad(i);
  int j = 0;
  for (;;) {
    j = j % (n + 1) + 1;
    if (j + 1 <= kPlayerSlots && PairOutOfOrder(image[j], image[j + 1])) {
      for (int i = j - 1; i <= j + 1; ++i) bad -= pair_bad(i);
      std::swap(image[j], image[j + 1]);
      for (int i = j - 1; i <= j + 1; ++i) bad += pair_bad(i);
      if (tracked_slot == j) tracked_slot = j + 1;
      else if (tracked_slot == j + 1) tracked_slot = j;
    }
    if (n == 1 || bad == 0) break;
  }
  return tracked_slot;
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
  FileLock lock(kScoresFile);
  ScoreImage image;
  if (!LoadScoreImage(image)) return;
  SortScoreImage(image);
  WriteScoreImage(image);
}

std::string TopEntryText(const Player& p) {
  std::string size_text = IntToStr(p.max_size) + " ";
  int width = 29 - static_cast<int>(size_text.size());
  std::string status = p.dead ? "|04D" : "|02A";
  return PadVisibleDots("|00" + p.virus_name.Get() + " " + status + "|08", width) +
         " " + size_text;
}

namespace {

const std::string kRule37(37, '\xC4');

// Writes one line of a box: at the cursor for the left box, at column 41 of
// the given row for the right one.
void BoxLine(const std::string& text, bool right, int row, bool line_end = true) {
  if (right) MoveCursor(41, row);
  if (line_end) WritePipedLine(text);
  else WritePiped(text);
}

}  // namespace

void DrawTopBoxTop(bool right) {
  BoxLine("|05\xDA" + kRule37 + "\xBF", right, 1);
  BoxLine("|05\xB3 |08\xFA|05\xFA|13\xFA\xFA |15        top virii        "
          " |13\xFA\xFA|05\xFA|08\xFA |05\xB3",
          right, 2);
  BoxLine("|05\xC3" + kRule37 + "\xB4", right, 3);
  BoxLine("|05\xB3 |15|23" + std::string(35, '\xDF') + "|16 |05\xB3", right, 4);
}

void DrawTopRow(const std::string& text, int row, bool right) {
  BoxLine("\xB3 |15\xDB|23 " + text + "  |08|16\xDB |05\xB3", right, row + 4);
}

void DrawTopBoxBottom(bool right, bool follow, int row) {
  int first = follow ? row : 21;
  BoxLine("|05\xB3 |08|23" + std::string(35, '\xDC') + "|16 |05\xB3", right, first);
  BoxLine("|05\xC0" + kRule37 + "\xD9", right, first + 1);
}

void ShowTopList() {
  SavePlayer();
  ScoreImage image;
  LoadScoreImage(image);
  int count = FirstFreeSlot(image);
  count = count == 0 ? kPlayerSlots : count - 1;
  ClearScreen();
  for (int page = 0; page < 3; ++page) {
    int left_first = page * 32 + 1;
    int right_first = left_first + 16;
    if (count >= left_first || page == 0) {
      DrawTopBoxTop(false);
      int last = count < left_first + 15 ? count : left_first + 15;
      for (int k = left_first; k <= last; ++k)
        DrawTopRow(TopEntryText(image[k]), k - left_first + 1, false);
      DrawTopBoxBottom(false, false, 0);
    }
    if (count < right_first) {
      PressAnyKey();
      return;
    }
    DrawTopBoxTop(true);
    int last = count < right_first + 15 ? count : right_first + 15;
    for (int k = right_first; k <= last; ++k)
      DrawTopRow(TopEntryText(image[k]), k - right_first + 1, true);
    bool full = last == right_first + 15;
    DrawTopBoxBottom(true, !full, last - right_first + 6);
    MoveCursor(1, 23);
    PressAnyKey();
    if (count <= last || page == 2) return;
    ClearScreen();
  }
}
