// The player file held in order of maximum size, and the top list.
#pragma once

#include <string>

#include "records/score_file.h"

// Shows the sorting heading and sorts scores.dat under its lock.
void SortScores();
// Stores the player (SavePlayer) and draws the top virii boxes.
void ShowTopList();

// True when the neighbouring records a (lower slot) and b are out of order:
// a is smaller than b and at least one of them is in use.
bool PairOutOfOrder(const Player& a, const Player& b);
// Orders the image exactly as exchanging neighbouring pairs cyclically over
// slots 1..N+1 (N the first free slot, 101 when none) until the records
// 1..N are pairwise in order would, without rereading anything. Returns the
// slot that the record first at tracked_slot ends up in (0 for none).
int SortScoreImage(ScoreImage& image, int tracked_slot = 0);

// The sort's screen: clears it, "Sorting High Scores [ ]" and one spinner
// phase. A waiting key is left for the next prompt.
void ShowSortHeading();
void DrawSpinner(int column, int row, int colour, int phase);

// One entry of the top list: name, D or A mark, dotted leader and size,
// 30 visible characters.
std::string TopEntryText(const Player& p);
void DrawTopBoxTop(bool right);
void DrawTopRow(const std::string& text, int row, bool right);
void DrawTopBoxBottom(bool right, bool follow, int row);
