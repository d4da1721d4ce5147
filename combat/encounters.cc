#include "combat/encounters.h"

void FindProtoPod() {}
void FindMirabeth() {}
void MeetVestor() {}
