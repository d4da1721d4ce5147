#include "combat/growth.h"

// Size to enter each level, the goal while at it, and its ordinal word.
const Goal goal_table[12] = {
    {64, "infect communications software, so nobody can download a virus scanner", "first"},
    {128, "infect Virus scanners, before they get you", "second"},
    {256, "capture common Virii and use them as slaves", "third"},
    {512, "infect Device drivers, and wreak havok on the system", "fourth"},
    {1024, "infect Web Browsers, so nobody can get to the internet from your machine", "fifth"},
    {2048, "conquer Boot Sector Virii and use them as slaves", "sixth"},
    {4096, "infect Games, and let everyone know about you", "seventh"},
    {10000, "infect Utility Programs", "eighth"},
    {100000, "conquer File Virii and use them as slaves", "ninth"},
    {1000000, "infect Word Processors and make life unproductive", "tenth"},
    {10000000, "infect BBS Software, and make life boring and dull", "eleventh"},
    {100000000, "infect Operating Systems, and leave nothing behind", "twelveth"},
};
void TryToGrow() {}
bool CanGrow(int) { return false; }
void LevelUp(int) {}
void ShowNotWorthy(int) {}
bool AskRiddle() { return false; }
