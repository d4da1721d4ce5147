#pragma once

void ShowSlimeBoard();
void SpillYourGuts();
void AddDefaultSlimePost();
bool YeahNopePrompt(char default_letter);
