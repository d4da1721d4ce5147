// The player file held in order of maximum size, and the top list.
#pragma once

#include <string>
#include <vector>

#include "records/score_file.h"

// Shows the sorting heading and sorts scores.dat under its lock.
void SortScores();
// Stores the player (as SavePlayer) and draws the top virii boxes from
// the records as stored.
void ShowTopList();

// Orders slots 1..100: the in-use records first, biggest max_size first
// (equal sizes keep their stored order), then the free records in their
// stored order. Returns the slot that the record first at tracked_slot ends
// up in (0 for none).
int SortScoreImage(ScoreImage& image, int tracked_slot = 0);

// The sort's screen: clears it, "Sorting High Scores [ ]" and one spinner
// phase. A waiting key is left for the next prompt.
void ShowSortHeading();
void DrawSpinner(int column, int row, int colour, int phase);

// One entry of the top list: name, D or A mark, dotted leader and size,
// 30 visible characters.
std::string TopEntryText(const Player& p);
// Widths of a top virii box: two of 39 columns side by side, or one of 79
// alone on its page. A box's row holds an entry of 9 columns less.
constexpr int kTopBoxWidth = 39;
constexpr int kWideTopBoxWidth = 79;
// The lines of one top virii box: its top (4 lines), one row per entry and
// its bottom (2 lines), each `width` columns wide; a box row does not set
// its own colour first, it goes on in the box's colour. The title (at most
// width - 14 characters) stands centred in the title row.
std::vector<std::string> TopBoxTopLines(const std::string& title = "top virii",
                                        int width = kTopBoxWidth);
std::string TopRowLine(const std::string& text);
std::vector<std::string> TopBoxBottomLines(int width = kTopBoxWidth);
void DrawTopBoxTop(bool right, const std::string& title = "top virii", int width = kTopBoxWidth);
void DrawTopRow(const std::string& text, int row, bool right);
void DrawTopBoxBottom(bool right, bool follow, int row, int width = kTopBoxWidth);
// How a run of top list pages pauses, and what its first page says
// besides its entries. The defaults are the top list's own.
struct TopPagesOptions {
  // Between pages the More question instead of the any-key pause, for a
  // list that can run to many pages: N stops the list there, C shows the
  // rest without asking. The last page still ends in the any-key pause.
  bool ask_more = false;
  // A line beside the first page's pause, from column 41 (at most 39
  // visible characters); "" for none.
  std::string first_page_note;
  // One box of 79 columns a page, 16 entries of 70 visible characters,
  // instead of two boxes of 16 entries of 30: for entries that need the
  // room, as the league's with whole board names.
  bool wide = false;
};
// The top list's pages after a clear screen: the entries (30 visible
// characters each) in boxes of 16, the left box then the right one, two
// boxes to a page (one wide box with options.wide), a pause under each
// page. At most max_pages pages
// (0: as many as the entries need); the left box of page 1 is drawn even
// for no entries.
void ShowTopPages(const std::vector<std::string>& entries, const std::string& title,
                  int max_pages, const TopPagesOptions& options = {});
