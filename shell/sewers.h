#pragma once

void SewersMenu();
void ShowSewersScreen();
