// The local slime: the public board of the sewers. slime.dat holds the
// nine newest posts, two CR LF lines each (author line, text line), oldest
// first; every post pushes the oldest one out.
#pragma once

#include <string>
#include <string_view>
#include <vector>

inline const char kSlimeFile[] = "slime.dat";
constexpr int kSlimeLines = 18;     // nine posts of two lines
constexpr int kSlimeLineCut = 100;  // kept lines are cut to this length

void ShowSlimeBoard();
void SpillYourGuts();
void AddDefaultSlimePost();
// Shows the default letter, waits for Y or N (Enter takes the default) and
// answers "Yeah!!" or "Nope!!". True for Y.
bool YeahNopePrompt(char default_letter);

// One of the nine canned posts by the game's own characters.
struct SlimePost {
  const char* author;
  const char* text;
};
// The canned post for a draw v of 1 to 25 (values outside are taken as 1).
const SlimePost& DefaultSlimePostFor(int v);

// The file image after one post: the first two lines dropped, the next 16
// kept (cut to 100 characters, missing ones empty), then the author line
// "|07- |15" + author and the text line colour + text + "|16".
std::string SlimeBoardAfterPost(std::string_view contents,
                                std::string_view author,
                                std::string_view colour,
                                std::string_view text);
// The board of a new game: 16 empty lines and quillon's greeting.
std::string NewSlimeBoard();
// Creates slime.dat when it is missing.
void EnsureSlimeBoard();
// Adds a post to slime.dat: the read, change and replace happen under the
// board's lock, so a post made on another node at the same moment is kept.
void AddSlimePost(std::string_view author, std::string_view colour,
                  std::string_view text);
