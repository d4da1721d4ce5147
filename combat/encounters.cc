/*
 * Plays the chance meetings that EncounterRoll draws during battles. Each one clears the screen,
 * asks a yes/no question and changes the global player in memory according to the answer. Storing
 * the record is left to other code.
 */
#include "combat/encounters.h"

#include "combat/battle_rules.h"
#include "door/door.h"
#include "records/game.h"
#include "records/player.h"

void FindProtoPod() {
  ClearScreen();
  WritePipedLine("|15While skimming the hard drive you come across a file called PROTO.POD");
  WritePiped("|13Open it? |05");
  if (YesNo('N')) {
    // One opening in 30 empties the whole pod count, not just the pod found; the other 29 add one.
    if (Random(30) == 13) {
      WritePipedLine("|12Oh no|15!|12 It was infected|15! |12But all you lost was all your");
      WritePipedLine("protoplasm pods.");
      player.pods = 0;
    } else {
      WritePipedLine("|15It contains a protoplasm pod! You quickly add it to your collection");
      player.pods = AddToWord(player.pods, 1);
    }
  }
  // Both answers end in this pause, so the text can be read before the battle menu clears the
  // screen.
  PressAnyKey();
}

void FindMirabeth() {
  ClearScreen();
  WritePipedLine("|15While skimming the hard drive you come across a fragmented file called");
  WritePipedLine("Mirabeth.EXE.");
  WritePiped("|13Use one of your battle hours to save her? |05");
  if (YesNo('N')) {
    WritePipedLine("|05Mirabeth tells her sister, Zelvina, and she is pleased. You charm is");
    WritePipedLine("growing.");
    player.charm = AddToByte(player.charm, 1);
  } else {
    WritePipedLine("|05So much for her!");
  }
  PressAnyKey();
}

void MeetVestor() {
  ClearScreen();
  WritePipedLine("|15You come across a file called VESTOR, and he offers you advice for");
  WritePipedLine("1 protoplasm pod.");
  WritePiped("|13Listen to him? |05");
  // Refusal is tested first, so declining costs nothing, whatever the pod count.
  if (!YesNo('N')) {
    WritePipedLine("|07He thanks you and continues on his way...");
  } else if (player.pods >= 1) {
    WritePipedLine("|02He tells you the secret ways of his people, ways to mutate just before");
    WritePipedLine("certain death, regaining all your strength for a second chance at life.");
    WritePipedLine("but he warns, it only works once in awhile, and the more mutation you");
    WritePipedLine("have, the more likely it is to work.");
    // Feeds RescueSucceeds: going from mutation 1 to 2 shortens the odds from one in 100 to one in
    // 50.
    player.mutation = AddToByte(player.mutation, 1);
    player.pods = AddToWord(player.pods, -1);
  } else {
    WritePipedLine("|04He willingly tells you his secret, but when you go to pay him, you");
    WritePipedLine("realize that you don't have any pods. He's not happy and takes all");
    WritePipedLine("your mutation, along with any and all your children.");
    // Reached only by accepting with no pods; at mutation 0 no rescue can succeed until more is
    // gained.
    player.mutation = 0;
    player.children = 0;
  }
  PressAnyKey();
}
