#include "records/ranking.h"

void SortScores() {}
void ShowTopList() {}
