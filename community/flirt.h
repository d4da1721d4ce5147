// Flirting, once a day: a male virus with the hostess Zelvina, a female one
// with Velko. Seven actions of rising boldness; each needs more charm.
#pragma once

#include <string>

void FlirtWithZelvina();
void FlirtWithVelko();

// One action of a flirt menu: its key, its entry after "K]", and what it
// takes and gives.
struct FlirtAction {
  char key;
  const char* label;
  int threshold;         // charm needed; 0 for the nod, which always works
  int gain;              // bytes added to size and max_size on success
  const char* success[3];  // the nod's second entry is its low-charm text
  const char* failure;
  // News on failure: news_before + virus_name + news_after, then news_second
  // when set, then the empty line that ends every news entry.
  const char* news_before;
  const char* news_after;
  const char* news_second;
};

struct FlirtPartner {
  const char* walks_away;    // the answer to a second flirt on one day
  const char* greeting;
  bool raises_charm;         // only the hostess's suitors gain charm here
  FlirtAction actions[7];    // in menu order
};

extern const FlirtPartner kZelvina;
extern const FlirtPartner kVelko;

// The action of a partner for a key, or nullptr.
const FlirtAction* FindFlirtAction(const FlirtPartner& partner, char key);
// Carries out one action on the player in play: texts, gain or news, pauses,
// and the once-a-day flag.
void CarryOutFlirt(const FlirtAction& action);
