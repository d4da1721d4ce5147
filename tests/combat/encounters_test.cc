/*
 * Runs the three special encounters, FindProtoPod, FindMirabeth and MeetVestor, through one table
 * of cases. Each case sets the player's four counters, scripts the draws and the keys, calls the
 * encounter and compares all four counters again, so a change to one that should be left alone is
 * caught too. The player and the port are shared by the cases, which is why every counter is set
 * afresh and the screen cleared each time.
 */
#include "combat/encounters.h"

#include <gtest/gtest.h>

#include "tests/combat/combat_fixture.h"

namespace {

using combat_test::Visit;
using scripted::Script;

class Encounters : public Visit {};

struct Counters {
  int pods, charm, mutation, children;
};

struct EncounterCase {
  const char* name;
  void (*encounter)();
  std::string keys;  // the answer to the question, then the closing pause
  // A view of the values, not a copy: the backing array lives as long as the table that is
  // initialised with it, so a case must not be kept beyond that table.
  std::initializer_list<int32_t> draws;
  Counters before, after;
  const char* shown;
};

TEST_F(Encounters, AnswersChangeTheCountersAsTold) {
  const EncounterCase cases[] = {
      {"pod found", FindProtoPod, "y ", {0}, {0, 0, 0, 0}, {1, 0, 0, 0},
       "It contains a protoplasm pod!"},
      {"infected pod", FindProtoPod, "y ", {13}, {5, 0, 0, 0}, {0, 0, 0, 0},
       "It was infected! But all you lost was all your\r\nprotoplasm pods."},
      {"infected pod with none", FindProtoPod, "y ", {13}, {0, 0, 0, 0}, {0, 0, 0, 0},
       "It was infected!"},
      {"pod at the top", FindProtoPod, "y ", {0}, {65535, 0, 0, 0}, {65535, 0, 0, 0},
       "It contains a protoplasm pod!"},
      {"pod left shut", FindProtoPod, "\r ", {}, {2, 0, 0, 0}, {2, 0, 0, 0}, "Open it? "},
      {"Mirabeth saved", FindMirabeth, "y ", {}, {0, 4, 0, 0}, {0, 5, 0, 0},
       "Mirabeth tells her sister, Zelvina, and she is pleased. You charm is\r\ngrowing."},
      {"Mirabeth at full charm", FindMirabeth, "y ", {}, {0, 255, 0, 0}, {0, 255, 0, 0},
       "growing."},
      {"Mirabeth left", FindMirabeth, "\r ", {}, {0, 4, 0, 0}, {0, 4, 0, 0}, "So much for her!"},
      {"Vestor paid", MeetVestor, "y ", {}, {2, 0, 3, 1}, {1, 0, 4, 1},
       "have, the more likely it is to work."},
      {"Vestor unpaid", MeetVestor, "y ", {}, {0, 0, 3, 2}, {0, 0, 0, 0},
       "your mutation, along with any and all your children."},
      {"Vestor sent away", MeetVestor, "n ", {}, {0, 0, 3, 2}, {0, 0, 3, 2},
       "He thanks you and continues on his way..."},
      {"Vestor, Enter is no", MeetVestor, "\r ", {}, {0, 0, 3, 2}, {0, 0, 3, 2},
       "He thanks you and continues on his way..."},
  };
  for (const EncounterCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The screen is cleared so that text from an earlier case cannot satisfy this one's search.
    ClearSent();
    player.pods = static_cast<uint16_t>(c.before.pods);
    player.charm = static_cast<uint8_t>(c.before.charm);
    player.mutation = static_cast<uint8_t>(c.before.mutation);
    player.children = static_cast<uint8_t>(c.before.children);
    Script script(c.draws);
    Keys(c.keys);
    c.encounter();
    // Keys() appends to the same input, so a key left unread here would answer the next case's
    // question.
    EXPECT_EQ(port_.input_pos, port_.input.size()) << "every key was taken";
    EXPECT_EQ(player.pods, c.after.pods);
    EXPECT_EQ(player.charm, c.after.charm);
    EXPECT_EQ(player.mutation, c.after.mutation);
    EXPECT_EQ(player.children, c.after.children);
    EXPECT_NE(Screen().find(c.shown), std::string::npos) << Screen();
    // Opening the pod is what draws: Random(30), where 13 means infected and empties the pods. A
    // pod left shut, and the other two encounters, have empty scripts.
    if (c.encounter == FindProtoPod && c.keys[0] == 'y') {
      ASSERT_EQ(scripted::asked.size(), 1u);
      EXPECT_EQ(scripted::asked[0], 30);
    }
  }
}

}  // namespace
