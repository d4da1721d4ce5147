#include "records/player.h"
#include <cstring>

Player player, other_player, outgoing;
uint16_t player_slot = 0;
std::string search_name;
bool found_flag = false;
uint16_t found_slot = 0;
Player BlankPlayer() { Player p; std::memset(&p, 0, sizeof p); return p; }
void OpenPlayerFile() {}
void LoginPlayer() {}
void LoadPlayer() {}
void FindVirusByName() {}
void SavePlayer() {}
bool ReadPlayerSlot(int, Player&) { return false; }
bool UpdatePlayerSlot(int, void (*)(Player&, void*), void*) { return false; }
