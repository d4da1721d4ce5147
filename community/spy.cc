#include "community/spy.h"

void SpyOnPlayer() {}
void TransferPods() {}
