/*
 * All three functions have empty bodies, so calling them changes nothing.
 */
#include "records/maintenance.h"

void CheckMaintenance() {}
void RunMaintenance() {}
void WriteMaintStamp() {}
