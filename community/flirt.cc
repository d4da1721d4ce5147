#include "community/flirt.h"

void FlirtWithZelvina() {}
void FlirtWithVelko() {}
