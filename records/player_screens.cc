/*
 * Prints the player's figures as coloured, piped text straight from the shared caller and player
 * records, changing neither, and shows a stored text section for a dead virus.
 */
#include "records/player_screens.h"

#include <string>

#include "door/door.h"
#include "records/player.h"
#include "records/text_section.h"

void ShowStats() {
  ClearScreen();
  // A framed banner of block letters.
  auto banner_row = [](const std::string& inside) {
    // PadVisible counts only visible columns, so the colour codes inside don't shift the right
    // border; 44 matches the rules above and below. The border sets |05 again because the inside
    // text leaves its own colour on.
    WritePipedLine("|05\xBA" + PadVisible(inside, 44) + "|05\xBA");
  };
  WritePipedLine("|05\xC9" + std::string(44, '\xCD') + "\xBB");
  banner_row(" |13\xDB\xDF\xDF\xDF |15\xDF\xDB\xDF |13\xDB\xDF\xDB |15\xDF\xDB\xDF |13\xDB\xDF\xDF\xDF");
  banner_row(" |13\xDF\xDF\xDF\xDB |15 \xDB  |13\xDB\xDF\xDB |15 \xDB  |13\xDF\xDF\xDF\xDB");
  banner_row(" |13\xDF\xDF\xDF\xDF |15 \xDF  |13\xDF \xDF |15 \xDF  |13\xDF\xDF\xDF\xDF");
  banner_row("        |08your virus, laid bare");
  WritePipedLine("|05\xC8" + std::string(44, '\xCD') + "\xBC");
  // In the two-column rows, label and padded value fill 33 columns, so the right labels line up at
  // column 34: here 12 + 21, below 14 + 19, 8 + 25 and 18 + 15.
  WritePipedLine("  |15B|13B|05S |15N|13a|05me|07: |14" + PadVisible(CapitaliseWords(caller.user_name), 21) +
                 "|15B|13a|05ttles |15L|13e|05ft|07: |14" + IntToStr(player.battles_left));
  WritePipedLine("  |15V|13i|05rus |15N|13a|05me|07: |14" + PadVisible(ShownVirusName(player), 19) +
                 "|15S|13t|05ealth |15L|13e|05vel|07: |14" + IntToStr(player.stealth_level));
  WritePipedLine("  |15S|13i|05ze|07: |14" + PadVisible(IntToStr(player.size), 25) +
                 "|15A|13t|05tacks|07: |14" + IntToStr(player.attacks_left));
  WritePipedLine("  |15F|13i|05les |15I|13n|05fected|07: |14" + PadVisible(IntToStr(player.files_infected), 15) +
                 "|15P|13r|05otoplasm |15P|13o|05ds|07: |14" + IntToStr(player.pods));
  // Same 33 columns: 10 for the label, 4 for the number and 19 blanks.
  WritePipedLine("  |15T|13e|05am |15#|07: |14" + PadVisible(IntToStr(player.team), 4) +
                 std::string(19, ' ') + "|15C|13h|05arm|07: |14" + IntToStr(player.charm));
  WritePipedLine("  |15M|13u|05tation |15L|13e|05vel|07: |14" + IntToStr(player.mutation));
  PressAnyKey();
}

// Unlike ShowStats, makes no ClearScreen call of its own before the text.
void TellDead() {
  ShowTextSection(1, "TELLDEAD");
  PressAnyKey();
}
