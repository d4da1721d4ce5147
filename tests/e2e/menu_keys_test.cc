// Menus take letters, not keys, through the real binary: every cursor and
// editing key (in each form terminals send them, and the WordStar control
// keys) and a bracketed paste, sent at every menu of a visit, run nothing;
// the key typed after them is the one the menu answers. The day's counts
// (battles, the quiz, the flirt) show nothing ran.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/e2e/harness.h"
#include "tests/e2e/harness_visit.h"

namespace e2e {
namespace {

// Up, Down, Right, Left, Home, End, PgUp, PgDn, Insert, Delete in CSI form,
// Ctrl-Right, the SS3 forms, the VT220 Home and End, and the WordStar keys.
const std::string kCursorKeys =
    "\x1b[A\x1b[B\x1b[C\x1b[D\x1b[H\x1b[F\x1b[5~\x1b[6~\x1b[2~\x1b[3~\x1b[1;5C"
    "\x1bOA\x1bOB\x1bOC\x1bOD\x1bOH\x1bOF\x1b[1~\x1b[4~"
    "\x03\x04\x05\x12\x13\x18";
// A paste of a few menu letters and Enters.
const std::string kPaste = "\x1b[200~yes, hello w\rQ\rSAB\x1b[201~";

std::optional<Player> Stored(const std::vector<Player>& records, const std::string& handle) {
  for (size_t slot = 1; slot < records.size(); ++slot)
    if (!records[slot].slot_free && records[slot].handle.Get() == handle) return records[slot];
  return std::nullopt;
}

// At a prompt: the keys and the paste, then `key`; true when the first
// thing shown after them is key's echo (no command ran before it) and
// `then` follows.
bool OnlyTheLetterAnswers(Door& door, char key, std::string_view then) {
  size_t before = door.Output().size();
  door.Send(kCursorKeys + kPaste);
  door.Send(std::string(1, key));
  if (!WaitForVisible(door, then)) return false;
  std::string shown = VisibleText(door.Output().substr(before));
  size_t first = shown.find_first_not_of(" \r\n");
  EXPECT_EQ(first == std::string::npos ? '\0' : shown[first], key) << shown;
  return first != std::string::npos && shown[first] == key;
}

TEST(MenuKeys, CursorKeysAndPastesRunNothingAtAnyMenu) {
  GameDir dir;
  dir.InstallShippedData();
  WriteMaintStamp(dir);
  WritePlayers(dir, {{1, KnownPlayer("Tester", "Gunk")}});
  Door door(dir, CallerOptions("Tester"));
  ASSERT_TRUE(EnterAsKnownVirus(door)) << VisibleText(door.Output());
  struct Step {
    char key;
    const char* then;
  } steps[] = {
      {'S', "[Sewers]"},                 // main menu
      {'C', "Say Something? "},          // sewers
      {'N', "[Sewers]"},                 // the slime board's Yeah/Nope
      {'F', "Whatcha gunna do: "},       // sewers
      {'N', "[Press Any Key]"},          // the flirt menu: a nod
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.then);
    ASSERT_TRUE(OnlyTheLetterAnswers(door, step.key, step.then)) << VisibleText(door.Output());
  }
  door.Send(" ");
  ASSERT_TRUE(PlayUntil(door, "[Sewers]", {{"[Press Any Key]", " "}}));
  door.Send("R");
  ASSERT_TRUE(WaitForVisible(door, kMainMenuPrompt));
  const Step more[] = {
      {'B', "Choice: [ ]"},        // main menu
      {'V', "[Press Any Key]"},    // battle menu: the stats
  };
  for (const Step& step : more) {
    SCOPED_TRACE(step.then);
    ASSERT_TRUE(OnlyTheLetterAnswers(door, step.key, step.then)) << VisibleText(door.Output());
  }
  door.Send(" ");
  ASSERT_TRUE(WaitForVisible(door, "Choice: [ ]"));
  ASSERT_TRUE(OnlyTheLetterAnswers(door, 'R', kMainMenuPrompt));
  ASSERT_TRUE(OnlyTheLetterAnswers(door, 'A', "Your Choice: "));
  // A refused target: what was typed after the name runs nothing (x would
  // end the pause, V show the stats at the main menu).
  door.Send("P");
  ASSERT_TRUE(WaitForVisible(door, "Who would you like to fight: "));
  door.Send("Nobody Here\rxV");
  ASSERT_TRUE(WaitForVisible(door, "Sorry, Can't find that person."));
  ASSERT_TRUE(WaitForVisible(door, "[Press Any Key]"));
  door.WaitUntilIdle(300);
  EXPECT_EQ(VisibleText(door.Pending()), "") << "the pause waits";
  size_t before = door.Output().size();
  door.Send(" ");
  ASSERT_TRUE(WaitForVisible(door, kMainMenuPrompt)) << VisibleText(door.Output().substr(before));
  door.WaitUntilIdle(300);
  EXPECT_EQ(VisibleText(door.Output().substr(before)).find("BBS Name"), std::string::npos);
  ASSERT_TRUE(OnlyTheLetterAnswers(door, 'A', "Your Choice: "));
  ASSERT_TRUE(OnlyTheLetterAnswers(door, 'R', kMainMenuPrompt));
  ASSERT_TRUE(QuitFromMainMenu(door));

  std::optional<Player> gunk = Stored(ReadPlayers(dir), "TESTER");
  ASSERT_TRUE(gunk.has_value());
  EXPECT_EQ(gunk->battles_left, 15);
  EXPECT_EQ(gunk->attacks_left, 1);
  EXPECT_EQ(gunk->quiz_today, 0);
  EXPECT_EQ(gunk->flirted_today, 1);  // the one nod
}

TEST(MenuKeys, TheGenderPromptTakesItsLettersOnly) {
  // Right was M here once.
  GameDir dir;
  dir.InstallShippedData();
  Door door(dir, CallerOptions("Newbie"));
  std::vector<Answer> answers = EntryAnswers();
  answers.push_back({"Do you want to become a virus? ", "Y"});
  answers.push_back({"Choose A Name for yourself: ", "Squirm\r"});
  ASSERT_TRUE(PlayUntil(door, "What kind of Virus Are You?", answers));
  door.Send(kCursorKeys + kPaste + "\x1b[200~M\x1b[201~");
  door.WaitUntilIdle(300);
  door.Send("F");
  ASSERT_TRUE(PlayUntil(door, kMainMenuPrompt, EntryAnswers())) << VisibleText(door.Output());
  ASSERT_TRUE(QuitFromMainMenu(door));
  std::optional<Player> squirm = Stored(ReadPlayers(dir), "NEWBIE");
  ASSERT_TRUE(squirm.has_value());
  EXPECT_EQ(squirm->gender, 'F');
}

}  // namespace
}  // namespace e2e
