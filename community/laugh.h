// Laughing: a joke from laugh.dat heals the player in play to full size.
#pragma once

#include <string>
#include <vector>

inline const char kLaughFile[] = "laugh.dat";

void Laugh();

// The jokes of laugh.dat's text: line 1 holds their number N (anything
// after the number is ignored), lines 2 .. N + 1 the jokes, each cut to 255
// characters. When N is not a number, 0 or less, or more than the lines
// present, the joke lines present are the jokes.
std::vector<std::string> ParseJokes(const std::string& file_text);
