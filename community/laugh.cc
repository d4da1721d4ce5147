/*
 * Restores the player to full size, with a random joke on the way. Laugh turns away a player
 * already at full size before reading the file, then hands the text to ParseJokes. An unreadable
 * file or an empty list costs only the joke, not the healing.
 */
#include "community/laugh.h"

#include <cstdint>

#include "community/news.h"
#include "door/door.h"
#include "door/game_text.h"
#include "door/sysop_log.h"
#include "platform/files.h"
#include "records/game.h"
#include "records/player.h"

std::vector<std::string> ParseJokes(const std::string& file_text) {
  std::vector<std::string> lines = SplitLines(file_text);
  if (lines.empty()) return {};

  // The count: optional blanks, then decimal digits.
  const std::string& first = lines[0];
  size_t i = first.find_first_not_of(" \t");
  int64_t count = -1;
  if (i != std::string::npos && first[i] >= '0' && first[i] <= '9') {
    count = 0;
    for (; i < first.size() && first[i] >= '0' && first[i] <= '9'; ++i) {
      // Digits after the count reaches a million are skipped, so a long number cannot overflow:
      // 12345678 stops at 1234567.
      if (count < 1000000) count = count * 10 + (first[i] - '0');
    }
  }
  int64_t present = static_cast<int64_t>(lines.size()) - 1;
  // With five joke lines, a count of 3 keeps the first three; 0, 9 or no number keeps all five.
  if (count <= 0 || count > present) count = present;

  std::vector<std::string> jokes;
  for (int64_t k = 1; k <= count; ++k) {
    std::string joke = lines[static_cast<size_t>(k)];
    if (joke.size() > 255) joke.resize(255);
    jokes.push_back(joke);
  }
  return jokes;
}

void Laugh() {
  if (player.size == player.max_size) {
    WritePipedLine("|10You look around and just don't seem to find anything funny.");
    PressAnyKey();
    return;
  }
  std::string text;
  std::vector<std::string> jokes;
  if (ReadGameText(kLaughFile, text)) jokes = ParseJokes(text);

  ClearScreen();
  if (jokes.empty()) {
    LogEvent("bad game file: laugh.dat missing or holds no joke");
    // No joke file (or no joke in it): the laugh still heals.
    WritePipedLine("|15Nobody around knows a joke today|07, |15so you laugh at yourself instead|07.");
  } else {
    // The list is not empty here, so Random gets a bound of at least 1.
    const std::string& joke = jokes[static_cast<size_t>(Random(static_cast<int32_t>(jokes.size())))];
    WritePipedLine("|15Your Joke is|07:");
    WritePipedLine("|13" + joke);
  }
  BlankLines(1);
  WritePipedLine("|15Bwahahahahahahhaha|07!! |15Laughter is the best medicine|07!");
  player.size = player.max_size;
  WritePipedLine("|05You are now back to |13" + IntToStr(player.size) + "|05 bytes.");
  PressAnyKey();
}
