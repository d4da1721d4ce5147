#include "combat/target.h"

std::string LevelFileName(int level) { return "level" + std::to_string(level) + ".dat"; }
