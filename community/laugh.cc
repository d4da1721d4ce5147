#include "community/laugh.h"

void Laugh() {}
