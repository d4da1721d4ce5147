#include "community/slime.h"

#include <cerrno>

#include "community/news.h"
#include "door/door.h"
#include "door/game_text.h"
#include "platform/files.h"
#include "records/game.h"
#include "records/player.h"

namespace {

constexpr SlimePost kDefaultPosts[9] = {
    {"Zelvina", "Has anyone seen my sister, Mirabeth?"},
    {"Mirabeth", "I've been saved! I once was lost, but now I'm found."},
    {"quillon and fennick", "Thank you for using this door."},
    {"Zvof", "If I told you I loved you, I lied."},
    {"Harlan Quist", "Please buy my crappy software!"},
    {"Petrel", "Hey guys! How's it goin?"},
    {"Tobin Hask", "Who's the idiot that wrote this game?"},
    {"Glimmer", "I hear Vestor really knows what he's talking about."},
    {"Nils Barrow", "damn how did you know i hex edited?"},
};

// Which canned post (1-9) each draw 1-25 picks: posts 1 and 9 twice, the
// others three times.
constexpr int kPostOfDraw[25] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 2, 3, 7, 8,
                                 6, 4, 5, 1, 2, 3, 7, 8, 6, 4, 5, 9};

void WriteSlimeRule() {
  WritePiped("|08" + std::string(70, '\xC4'));
  WritePipedLine("");
}

// A line break inside a post (from a damaged player record) would shift
// every later post by a line; it becomes a blank instead.
std::string OnOneLine(std::string_view text) {
  std::string line(text);
  for (char& c : line)
    if (c == '\r' || c == '\n') c = ' ';
  return line;
}

}  // namespace

const SlimePost& DefaultSlimePostFor(int v) {
  if (v < 1 || v > 25) v = 1;
  return kDefaultPosts[kPostOfDraw[v - 1] - 1];
}

std::string SlimeBoardAfterPost(std::string_view contents,
                                std::string_view author,
                                std::string_view colour,
                                std::string_view text) {
  std::vector<std::string> old_lines = SplitLines(contents);
  std::string out;
  for (int i = 2; i < kSlimeLines; ++i) {
    if (static_cast<size_t>(i) < old_lines.size())
      out += old_lines[i].substr(0, kSlimeLineCut);
    out += "\r\n";
  }
  out += "|07- |15" + OnOneLine(author) + "\r\n";
  out += OnOneLine(colour) + OnOneLine(text) + "|16\r\n";
  return out;
}

std::string NewSlimeBoard() {
  std::string board;
  for (int i = 0; i < kSlimeLines - 2; ++i) board += "\r\n";
  board += "|07- |15quillon\r\n";
  board += "|14So you think your good enough to be a virus.. We'll see!\r\n";
  return board;
}

void EnsureSlimeBoard() {
  if (FileSize(kSlimeFile) >= 0) return;
  FileLock lock(kSlimeFile);
  // Another node may have made it while we waited for the lock.
  if (FileSize(kSlimeFile) >= 0) return;
  ReplaceFile(kSlimeFile, NewSlimeBoard());
}

void AddSlimePost(std::string_view author, std::string_view colour,
                  std::string_view text) {
  FileLock lock(kSlimeFile);
  std::string contents;
  if (!ReadGameText(kSlimeFile, contents)) {
    // A board that is there but cannot be read is left alone rather than
    // replaced by one that has lost its posts.
    if (errno != ENOENT) return;
    contents.clear();
  }
  // A board that cannot be replaced keeps its old posts: ReplaceFile never
  // leaves a half-written file behind.
  ReplaceFile(kSlimeFile, SlimeBoardAfterPost(contents, author, colour, text));
}

bool YeahNopePrompt(char default_letter) {
  WritePiped(std::string(1, default_letter));
  char answer = 0;
  while (answer != 'Y' && answer != 'N') {
    char key = GetKey();
    answer = key == '\r' ? default_letter : ToUpper(key);
  }
  WritePipedLine(answer == 'Y' ? "\x08|10Yeah!!" : "\x08|10Nope!!");
  return answer == 'Y';
}

void ShowSlimeBoard() {
  ClearScreen();
  EnsureSlimeBoard();
  WritePipedLine("|10After tuning into the local slime, you hear:");
  WriteSlimeRule();
  std::string contents;
  if (ReadGameText(kSlimeFile, contents)) {
    // The board is the posters' text: their colours show, nothing else
    // of theirs acts on the reader's screen.
    for (const std::string& line : SplitLines(contents))
      WritePipedLine(CallerText(line.substr(0, 255)));
  }
  WriteSlimeRule();
  WritePiped("|02Say Something|15? |10");
  if (YeahNopePrompt('N')) SpillYourGuts();
}

void SpillYourGuts() {
  WritePipedLine("|10spill your guts. :");
  std::string text = LineInput(0, 70, PostTextChars(), "");
  if (!text.empty()) AddSlimePost(player.virus_name.Get(), "|14", text);
  SeedRandomFromClock();
  if (Random(5) + 1 == 3) AddDefaultSlimePost();
}

void AddDefaultSlimePost() {
  SeedRandomFromClock();
  // Seeded in the same millisecond as the 1-in-5 draw just before (as it
  // nearly always is), the generator starts over with that draw's number;
  // the post drawn from it would always be one of the five of v 11 to 15.
  // That number is passed over, so every post keeps its share.
  Random(5);
  const SlimePost& post = DefaultSlimePostFor(Random(25) + 1);
  AddSlimePost(post.author, "|06", post.text);
}
