// Screens about the player in play that the menus and the fights both show:
// the stats view and the text for a dead virus.
#pragma once

// The player's figures under a banner, then a key pause.
void ShowStats();
// The sysop's TELLDEAD section of zel-scr.1, then a key pause.
void TellDead();
