// The protoplasm exchange, played through the real binary.
#include <signal.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/e2e/harness.h"
#include "tests/e2e/harness_visit.h"
#include "tests/e2e/harness_vterm.h"

namespace e2e {
namespace {

constexpr char kExchangePrompt[] = "Your Choice: ";

// A known virus with the given pods, standing at the exchange's prompt.
struct ExchangeVisit {
  explicit ExchangeVisit(uint16_t pods, const std::string& name = "Gunk",
                         DoorOptions options = {}) {
    WriteMaintStamp(dir);
    Player gunk = KnownPlayer("Tester", name);
    gunk.pods = pods;
    WritePlayers(dir, {{1, gunk}});
    door = std::make_unique<Door>(dir, options);
  }
  bool Enter() {
    if (!EnterAsKnownVirus(*door)) return false;
    door->Send("S");
    if (!WaitForVisible(*door, "[Sewers]")) return false;
    door->Send("E");
    return WaitForVisible(*door, kExchangePrompt);
  }
  // Sends keys and waits for what they should bring up.
  bool Say(const std::string& keys, const std::string& shown) {
    door->Send(keys);
    return WaitForVisible(*door, shown);
  }
  // Answers a pause and waits for the exchange screen again.
  bool Pause() {
    if (!WaitForVisible(*door, "[Press Any Key]")) return false;
    door->Send(" ");
    return WaitForVisible(*door, kExchangePrompt);
  }
  // Buys count of item key; the reply is what must show before the pause
  // (empty: no reply and no pause).
  bool Buy(char key, const std::string& count, const std::string& reply) {
    if (!Say(std::string(1, key), "How many would you like to buy? ")) return false;
    if (reply.empty()) return Say(count + "\r", kExchangePrompt);
    return Say(count + "\r", reply) && Pause();
  }
  Player Quit() {
    door->Send("Q");
    WaitForVisible(*door, "[Sewers]");
    door->Send("R");
    WaitForVisible(*door, kMainMenuPrompt);
    door->Send("Q");
    PlayUntil(*door, "\x01 never shown", {{"[Press Any Key]", " "}});
    EXPECT_EQ(door->WaitExit(), 0);
    std::vector<Player> records = ReadPlayers(dir);
    for (size_t slot = 1; slot < records.size(); ++slot)
      if (!records[slot].slot_free && records[slot].handle.Get() == "TESTER")
        return records[slot];
    ADD_FAILURE() << "the player was not stored";
    return {};
  }
  GameDir dir;
  std::unique_ptr<Door> door;
};

// The row of a terminal as text (CP437; "?" where CP437 has no glyph).
std::string TerminalRow(const CallerTerminal& terminal, int row) {
  std::string text;
  for (int column = 1; column <= 80; ++column) {
    int ch = terminal.Cp437At(column, row);
    text += ch < 0 ? '?' : static_cast<char>(ch);
  }
  return text;
}

// The exchange needs 25 rows: on a screen of 24, as the drop file or the
// telnet client tells it, it is drawn so that nothing of it scrolls away.
TEST(ExchangeVisitTest, TheScreenFitsTwentyFourRows) {
  const std::string naws24("\xff\xfa\x1f\x00\x50\x00\x18\xff\xf0", 9);
  const std::string naws25("\xff\xfa\x1f\x00\x50\x00\x19\xff\xf0", 9);
  struct Case {
    const char* name;
    Line line;
    std::string window;  // sent by the caller's client at the start
    int rows;
    const char* top;     // the start of the terminal's first row
  } cases[] = {
      {"DOOR.SYS says 24", Line::kPipe, "", 24, "   \xdc\xdc\xdc"},
      {"telnet says 24", Line::kSocket, naws24, 24, "   \xdc\xdc\xdc"},
      {"telnet says 25", Line::kSocket, naws25, 25, "\xdf\xdf\xdf"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DoorOptions options;
    options.line = c.line;
    ExchangeVisit visit(5, "Gunk", options);
    visit.door->Send(c.window);
    ASSERT_TRUE(visit.Enter()) << VisibleText(visit.door->Output());
    visit.door->WaitUntilIdle(1000);
    CallerTerminal terminal(false, c.rows);
    terminal.Feed(visit.door->Output());
    EXPECT_EQ(TerminalRow(terminal, 1).substr(0, 3 + (c.rows == 24 ? 3 : 0)), c.top)
        << TerminalRow(terminal, 1);
    EXPECT_NE(TerminalRow(terminal, c.rows - 5).find("Exchange Protoplasm"), std::string::npos)
        << TerminalRow(terminal, c.rows - 5);
    EXPECT_EQ(TerminalRow(terminal, c.rows).substr(0, 13), "Your Choice: ");
    EXPECT_EQ(terminal.CursorRow(), c.rows);
  }
}

TEST(ExchangeVisitTest, BuysWithExactlyEnoughAndRefusesOnePodShort) {
  ExchangeVisit visit(5);
  ASSERT_TRUE(visit.Enter());
  ASSERT_TRUE(visit.Buy('3', "6", "Read carefully, you don't have that many!"));
  ASSERT_TRUE(visit.Buy('4', "3", "Read carefully, you don't have that many!"));
  ASSERT_TRUE(visit.Buy('2', "0", ""));  // zero leaves silently
  ASSERT_TRUE(visit.Buy('2', "300", "Read carefully, you don't have that many!"));
  ASSERT_TRUE(visit.Buy('3', "5", "You now have 20 battles left."));
  // Nothing left: each purchase is refused before it asks.
  ASSERT_TRUE(visit.Say("6", "You need at least one ProtoPlasm Pod!"));
  ASSERT_TRUE(visit.Pause());
  ASSERT_TRUE(visit.Say("1", "You need at least one protoplasm pod!"));
  ASSERT_TRUE(visit.Pause());
  Player stored = visit.Quit();
  EXPECT_EQ(stored.pods, 0);
  EXPECT_EQ(stored.battles_left, 20);
  EXPECT_EQ(stored.charm, 1);
}

TEST(ExchangeVisitTest, OnePodBuysThePosterButNoMutation) {
  ExchangeVisit visit(2);
  ASSERT_TRUE(visit.Enter());
  ASSERT_TRUE(visit.Say("1", "Zelvina!"));
  ASSERT_TRUE(visit.Pause());
  ASSERT_TRUE(visit.Say("4", "You need at least two ProtoPlasm Pods!"));
  ASSERT_TRUE(visit.Pause());
  ASSERT_TRUE(visit.Buy('2', "1", "You now have 2 charm."));
  Player stored = visit.Quit();
  EXPECT_EQ(stored.pods, 0);
  EXPECT_EQ(stored.charm, 2);
  EXPECT_EQ(stored.mutation, 0);
}

TEST(ExchangeVisitTest, NameChangeRefusesTheHostessBehindPipeCodes) {
  ExchangeVisit visit(3);
  ASSERT_TRUE(visit.Enter());
  ASSERT_TRUE(visit.Say("5", "Would you like to change your name? N"));
  ASSERT_TRUE(visit.Say("y", "You can use color codes in your name!"));
  ASSERT_TRUE(WaitForVisible(*visit.door, "I want my new name to be: "));
  for (const char* refused : {"|12Zel|14VINA", "zelvina", "|05a|06b"})
    ASSERT_TRUE(visit.Say(std::string(refused) + "\r", "I want my new name to be: ")) << refused;
  ASSERT_TRUE(visit.Say("|05Slimy\r", "Your new name is: Slimy"));
  ASSERT_TRUE(WaitForVisible(*visit.door, "Is this ok? Y"));
  ASSERT_TRUE(visit.Say("\r", "Ok, Changed."));
  ASSERT_TRUE(visit.Pause());
  Player stored = visit.Quit();
  EXPECT_EQ(stored.virus_name.Get(), "|05Slimy");
  EXPECT_EQ(stored.pods, 0);
}

// The rename is stored with its price at the confirmation: a visit killed
// right after "Ok, Changed." has the new name and has paid for it.
TEST(ExchangeVisitTest, ANameChangeIsPaidForWhenItIsConfirmed) {
  ExchangeVisit visit(5);
  ASSERT_TRUE(visit.Enter());
  ASSERT_TRUE(visit.Say("5", "Would you like to change your name? N"));
  ASSERT_TRUE(visit.Say("y", "I want my new name to be: "));
  ASSERT_TRUE(visit.Say("|10Sludge\r", "Is this ok? Y"));
  ASSERT_TRUE(visit.Say("\r", "Ok, Changed."));
  visit.door->Signal(SIGKILL);
  EXPECT_EQ(visit.door->WaitExit(), 128 + SIGKILL);
  std::vector<Player> records = ReadPlayers(visit.dir);
  int found = 0;
  for (size_t slot = 1; slot < records.size(); ++slot) {
    if (records[slot].slot_free || records[slot].handle.Get() != "TESTER") continue;
    ++found;
    EXPECT_EQ(records[slot].virus_name.Get(), "|10Sludge");
    EXPECT_EQ(records[slot].pods, 2);
  }
  EXPECT_EQ(found, 1);
}

TEST(ExchangeVisitTest, SayingNoToANameChangeCostsNothing) {
  ExchangeVisit visit(3);
  ASSERT_TRUE(visit.Enter());
  ASSERT_TRUE(visit.Say("5", "Would you like to change your name? N"));
  visit.door->Send("\r");
  ASSERT_TRUE(WaitForVisible(*visit.door, kExchangePrompt));
  Player stored = visit.Quit();
  EXPECT_EQ(stored.pods, 3);
  EXPECT_EQ(stored.virus_name.Get(), "Gunk");
}

}  // namespace
}  // namespace e2e
