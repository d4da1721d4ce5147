// The player file held in order of maximum size, and the top list.
#pragma once

void SortScores();
void ShowTopList();
