/*
 * Runs a once-a-day flirt with one of two characters, from a menu of actions that need more and
 * more charm. The texts, keys, charm limits and gains are data in two tables, and one shared
 * routine shows whichever table it is given. A visit checks the day's flag, marks it used, reads a
 * key and hands the matching table row to the code that settles success or refusal. The outcome is
 * written to the global player record: growth on success, a news entry on refusal.
 */
#include "community/flirt.h"

#include "community/news.h"
#include "door/door.h"
#include "door/menu_table.h"
#include "records/bounded_sums.h"
#include "records/player.h"

// Rows are in menu order, with the charm limit rising from 0 to 60. The nod cannot be refused, so
// its failure and news texts are nullptr. The array has seven places: a row left out would be
// zero-filled, and its null label would reach the menu.
const FlirtPartner kZelvina = {
    "|03She walks away form you.",
    "|15Flirt With Zelvina, eh? Do you think your man enough?",
    true,
    {
        {'N', "od at her.", 0, 10,
         {"|11She smiles warmly. You feel better.",
          "|11She barely notices. But you feel better.", nullptr},
         nullptr, nullptr, nullptr, nullptr},
        {'R', "ecite a poem to her", 10, 20,
         {"|11She listens intently, and giggles gently. You feel better.",
          nullptr, nullptr},
         "|04She laughs in your face and calls you a little boy!",
         "|14Zelvina laughed at ", " for reciting a poem to her today.",
         nullptr},
        {'S', "ing to her", 20, 30,
         {"|11She listens intently, and blushes at the sound of her name. "
          "You feel great.",
          nullptr, nullptr},
         "|04She laughs in your face and makes fun of your voice.",
         "|14Zelvina laughed at ", " for singing to her today!", nullptr},
        {'G', "ive her a Rose", 30, 50,
         {"|11She takes the rose, eats the flower, and thanks you with a "
          "kiss! SCHWING!",
          nullptr, nullptr},
         "|04She shoves the rose up your keester!", "|14Zelvina rejected ",
         "'s rose today, he's still removing", "the thorns!"},
        {'I', "nvite her over for dinner", 40, 90,
         {"|11She shows up, wearing a teddy. You two have a great meal "
          "together!",
          nullptr, nullptr},
         "|04She tells you to take a bath more often!",
         "|14Zelvina wants everyone to know that ", " never takes a bath!",
         nullptr},
        {'P', "lant a big kiss on her lips", 50, 130,
         {"|11She takes you over to a dark corner, and you end up necking "
          "for six hours.",
          nullptr, nullptr},
         "|04She darn near takes off your tongue!",
         "|14Zelvina is placing sexual harrassment charges against ", ".",
         nullptr},
        {'T', "ake her to bed", 60, 1000,
         {"|11She accepts!", "|08She shows up, wearing nothing but her socks!",
          "|08She does things to you that you'll just have to imagine!"},
         "|04She stuffs a broomstick up yer keester!", "|14",
         " is having a broomstick surgically removed today!", nullptr},
    },
};

// Limits and gains match kZelvina's row for row, but raises_charm is false, so a visit here tests
// charm as it stood on arrival.
const FlirtPartner kVelko = {
    "|03He walks away from you.",
    "|15Flirt With Velko, eh? Do you think your fine enough?",
    false,
    {
        {'N', "od at him.", 0, 10,
         {"|11He smiles warmly. You feel better.",
          "|11He barely notices. But you feel better.", nullptr},
         nullptr, nullptr, nullptr, nullptr},
        {'C', "huckle at his jokes", 10, 20,
         {"|11He grins and smiles at you. You feel better.", nullptr, nullptr},
         "|04He tells you to stop making so much noise.", "|14Velko told ",
         " to shutup today.", nullptr},
        {'S', "ing to him", 20, 30,
         {"|11He listens intently, and drools slightly. You feel great.",
          nullptr, nullptr},
         "|04He laughs in your face and makes fun of your voice.",
         "|14Velko laughed at ", "'s singing voice today!", nullptr},
        {'G', "ive him a StarTrek book", 30, 50,
         {"|11He takes the book, reads it, and thanks you with a kiss! HUBBA "
          "HUBBA",
          nullptr, nullptr},
         "|04He shoves the book up your keester!", "|14Velko rejected ",
         "'s book today, she's still adding", "bandaids to the papercuts!"},
        {'I', "nvite him over for dinner", 40, 90,
         {"|11He shows up, with a box of chocolates. You two have a great "
          "meal together!",
          nullptr, nullptr},
         "|04He tells you to take a bath more often!",
         "|14Velko wants everyone to know that ", " never takes a bath!",
         nullptr},
        {'P', "lant a big kiss on his lips", 50, 130,
         {"|11He takes you over to a dark corner, and you end up necking for "
          "six hours.",
          nullptr, nullptr},
         "|04He spits on the ground and runs!",
         "|14Velko is placing sexual harrassment charges against ", ".",
         nullptr},
        {'T', "ake him to bed", 60, 1000,
         {"|11He accepts!", "|08He shows up, wearing nothing but his socks!",
          "|08He does things to you that you'll just have to email him to "
          "find out!"},
         "|04He calls you a slut, and tells you to get lost!", "|14",
         " is looking for a man, anyone interested?", nullptr},
    },
};

// The search is per partner because the menus differ: 'R' is an action of kZelvina and 'C' one of
// kVelko.
const FlirtAction* FindFlirtAction(const FlirtPartner& partner, char key) {
  return FindMenuEntry(partner.actions, key);
}

namespace {

// Both sizes rise by the same gain, so damage is not healed: 80 of 100 with a gain of 10 becomes
// 90 of 110.
void Grow(int gain) {
  player.size = AddBytes(player.size, gain);
  player.max_size = AddBytes(player.max_size, gain);
  player.flirted_today = 1;
}

// Charm is raised before the action is tested, so the new point already counts: arriving at
// Zelvina with 9 makes 10, enough for the poem. The early return comes before that, so a repeat
// visit earns no charm.
void Flirt(const FlirtPartner& partner) {
  ClearScreen();
  if (player.flirted_today) {
    WritePipedLine(partner.walks_away);
    PressAnyKey();
    return;
  }
  WritePipedLine(partner.greeting);
  BlankLines(1);
  // Charm is a byte: at 255 it stays there rather than falling to 0.
  if (partner.raises_charm) player.charm = AddToByte(player.charm, 1);
  // Every key of the menu is a flirt, so the day's flirt is used from here:
  // a caller who hangs up at the menu or at a refusal's pause (the visit is
  // stored as it stands) cannot come back for another charm point or try.
  player.flirted_today = 1;
  // The label lacks its first letter, which the key supplies: 'N' and "od at her." show as "N]od
  // at her."
  for (const FlirtAction& action : partner.actions)
    WritePipedLine("|14" + std::string(1, action.key) + "|02]|10" + action.label);
  BlankLines(1);
  WritePiped("|12Whatcha gunna do: ");
  // The accepted keys come from the same table as the menu and the lookup, so a changed row stays
  // in step in all three.
  char key = HotKey(MenuKeys(partner.actions), true);
  BlankLines(1);
  if (const FlirtAction* action = FindFlirtAction(partner, key))
    CarryOutFlirt(*action);
}

}  // namespace

// The day's flag is set here but not tested; a caller must check it first, as Flirt does.
void CarryOutFlirt(const FlirtAction& action) {
  BlankLines(1);
  // The nod needs its own branch: in the next one its second text would start the three-line
  // story, whose third entry is nullptr here. Charm 5 or more picks the warmer text; the gain is
  // the same.
  if (action.threshold == 0) {
    WritePipedLine(player.charm >= 5 ? action.success[0] : action.success[1]);
    // Growth comes before the pause, so a caller who hangs up there keeps it.
    Grow(action.gain);
    PressAnyKey();
  } else if (player.charm >= action.threshold) {
    // A second success text marks a story, so a row that sets it must set the third too, since the
    // loop writes all three.
    if (action.success[1]) {
      // The last action tells its story with a pause after every line.
      for (const char* line : action.success) {
        WritePipedLine(line);
        PressAnyKey();
      }
    } else {
      WritePipedLine(action.success[0]);
    }
    Grow(action.gain);
    PressAnyKey();
  } else {
    // A refusal costs no bytes, only the day's flirt and a news entry.
    WritePipedLine(action.failure);
    std::string name = player.virus_name.Get();
    // The nod's null news texts never get here, as its threshold of 0 is handled above.
    std::vector<std::string> entry = {action.news_before + name + action.news_after};
    // The second text becomes a line of its own in the same entry, as with "the thorns!" after a
    // refused rose.
    if (action.news_second) entry.emplace_back(action.news_second);
    AddNewsEntry(entry);
    PressAnyKey();
    player.flirted_today = 1;
  }
}

// Neither entry point checks who is playing; choosing the partner is left to the caller.
void FlirtWithZelvina() { Flirt(kZelvina); }
void FlirtWithVelko() { Flirt(kVelko); }
