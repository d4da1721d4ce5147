// The slime board, flirting and pod transfer, played through the real
// binary from the sewers menu.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "community/news.h"
#include "community/slime.h"
#include "tests/e2e/harness.h"
#include "tests/e2e/harness_visit.h"

namespace e2e {
namespace {

constexpr char kSewersPrompt[] = "[Sewers]";

bool EnterSewers(Door& door) {
  if (!EnterAsKnownVirus(door)) return false;
  door.Send("S");
  return WaitForVisible(door, kSewersPrompt);
}

// Leaves the sewers and quits, answering the pauses on the way out; the
// quit stores the player in play.
int QuitFromSewers(Door& door) {
  door.Send("R");
  if (!WaitForVisible(door, kMainMenuPrompt)) return -1;
  door.Send("Q");
  PlayUntil(door, "\x01 never shown", {{"[Press Any Key]", " "}});
  return door.WaitExit();
}

// The caller's record as the quit stored it.
Player StoredTester(const GameDir& dir) {
  std::vector<Player> records = ReadPlayers(dir);
  for (size_t slot = 1; slot < records.size(); ++slot)
    if (!records[slot].slot_free && records[slot].handle.Get() == "TESTER") return records[slot];
  ADD_FAILURE() << "the caller's record was not stored";
  return {};
}

// Sends keys and waits for what they should bring up.
bool Say(Door& door, const std::string& keys, const std::string& shown) {
  door.Send(keys);
  return WaitForVisible(door, shown);
}

// Answers a pause and waits for the sewers menu again.
bool PauseToSewers(Door& door) {
  return Say(door, "", "[Press Any Key]") && Say(door, " ", kSewersPrompt);
}

TEST(SlimeBoardVisit, NinePostsOnANewBoardLeaveExactlyTheNineNewest) {
  GameDir dir;
  WriteMaintStamp(dir);
  WritePlayers(dir, {{1, KnownPlayer("Tester", "Gunk")}});
  Door door(dir);
  ASSERT_TRUE(EnterSewers(door));

  // Enter at the prompt means no: nothing is posted, and the board is made.
  ASSERT_TRUE(Say(door, "C", "you hear:"));
  ASSERT_TRUE(WaitForVisible(door, "quillon"));
  ASSERT_TRUE(WaitForVisible(door, "Say Something? N"));
  ASSERT_TRUE(Say(door, "\r", "Nope!!"));
  ASSERT_TRUE(WaitForVisible(door, kSewersPrompt));
  EXPECT_EQ(SplitLines(dir.Read(kSlimeFile)), SplitLines(NewSlimeBoard()));

  for (int i = 1; i <= 9; ++i) {
    ASSERT_TRUE(Say(door, "C", "Say Something? N"));
    ASSERT_TRUE(Say(door, i == 1 ? "y" : "Y", "Yeah!!"));  // lower case counts too
    ASSERT_TRUE(WaitForVisible(door, "spill your guts. :"));
    ASSERT_TRUE(Say(door, "post |12" + std::to_string(i) + "\r", kSewersPrompt)) << i;
  }
  EXPECT_EQ(QuitFromSewers(door), 0);

  // A canned post may follow any post (one time in five), so the board
  // holds the nine newest of the players' and the canned posts.
  std::vector<std::string> lines = SplitLines(dir.Read(kSlimeFile));
  ASSERT_EQ(lines.size(), 18u);
  int next_mine = 0;  // the number of the last own post seen
  int own_posts = 0;
  for (size_t i = 0; i < lines.size(); i += 2) {
    ASSERT_EQ(lines[i].rfind("|07- |15", 0), 0u) << lines[i];
    EXPECT_NE(lines[i], "|07- |15quillon");
    if (lines[i] == "|07- |15Gunk") {
      int number = std::stoi(lines[i + 1].substr(std::string("|14post |12").size()));
      EXPECT_EQ(lines[i + 1], "|14post |12" + std::to_string(number) + "|16");
      if (next_mine != 0) {
        EXPECT_EQ(number, next_mine + 1);
      }
      next_mine = number;
      ++own_posts;
    } else {
      EXPECT_EQ(lines[i + 1].rfind("|06", 0), 0u) << lines[i + 1];
    }
  }
  EXPECT_EQ(next_mine, 9);  // the newest own post is always there
  EXPECT_GE(own_posts, 1);
}

struct FlirtVisit {
  char gender;
  int charm;
  const char* key;
  std::vector<std::string> texts;
  int pauses;
  int grown;
  int charm_after;
  std::string news;  // what the flirt adds to today's news
};

void PrintTo(const FlirtVisit& v, std::ostream* os) {
  *os << v.gender << " charm " << v.charm << " key " << v.key;
}

const FlirtVisit kFlirtVisits[] = {
    {'M', 1, "R",
     {"She laughs in your face and calls you a little boy!"},
     1, 0, 2,
     "|14Zelvina laughed at Gunk for reciting a poem to her today.\r\n\r\n"},
    {'F', 20, "g",
     {"He shoves the book up your keester!"},
     1, 0, 20,
     "|14Velko rejected Gunk's book today, she's still adding\r\n"
     "bandaids to the papercuts!\r\n\r\n"},
    {'M', 59, "T",
     {"She accepts!", "wearing nothing but her socks!", "you'll just have to imagine!"},
     4, 1000, 60, ""},
    {'F', 9, "N", {"He smiles warmly. You feel better."}, 1, 10, 9, ""},
};

// One visit each, so that the visits run side by side.
class FlirtVisitTest : public ::testing::TestWithParam<FlirtVisit> {};

TEST_P(FlirtVisitTest, SuccessGrowsTheVirusAndFailureMakesTheNews) {
  const FlirtVisit& v = GetParam();
  GameDir dir;
  WriteMaintStamp(dir);
  Player gunk = KnownPlayer("Tester", "Gunk", v.gender);
  gunk.charm = static_cast<uint8_t>(v.charm);
  WritePlayers(dir, {{1, gunk}});
  dir.Write("zelvina.nws", "\r\n");  // the day's news, begun
  std::string news_before = dir.Read("zelvina.nws");
  Door door(dir);
  ASSERT_TRUE(EnterSewers(door));
  door.Send("F");
  ASSERT_TRUE(WaitForVisible(door, v.gender == 'M' ? "Flirt With Zelvina, eh?"
                                                   : "Flirt With Velko, eh?"));
  ASSERT_TRUE(WaitForVisible(door, "Whatcha gunna do: "));
  door.Send(v.key);
  // Each text is followed by a pause; the last action pauses once more.
  for (int i = 0; i < v.pauses; ++i) {
    if (static_cast<size_t>(i) < v.texts.size()) {
      ASSERT_TRUE(WaitForVisible(door, v.texts[i]));
    }
    ASSERT_TRUE(WaitForVisible(door, "[Press Any Key]")) << "pause " << i + 1;
    door.Send(" ");
  }
  ASSERT_TRUE(WaitForVisible(door, kSewersPrompt));

  // Once a day: the second try only walks away.
  door.Send("F");
  ASSERT_TRUE(WaitForVisible(door, v.gender == 'M' ? "She walks away form you."
                                                   : "He walks away from you."));
  ASSERT_TRUE(PauseToSewers(door));
  std::string news = dir.Read("zelvina.nws");
  EXPECT_EQ(news.substr(news_before.size() <= news.size() ? news_before.size() : 0),
            v.news);
  EXPECT_EQ(QuitFromSewers(door), 0);

  Player stored = StoredTester(dir);
  EXPECT_EQ(stored.size, 64 + v.grown);
  EXPECT_EQ(stored.max_size, 64 + v.grown);
  EXPECT_EQ(stored.charm, v.charm_after);
  EXPECT_EQ(stored.flirted_today, 1);
}

INSTANTIATE_TEST_SUITE_P(Flirts, FlirtVisitTest, ::testing::ValuesIn(kFlirtVisits),
                         [](const ::testing::TestParamInfo<FlirtVisit>& info) {
                           return std::string(1, info.param.gender) + "Charm" +
                                  std::to_string(info.param.charm) + info.param.key;
                         });

// The flirt menu raises Zelvina's charm as it opens, and every key of it is
// the day's flirt. A caller who hangs up there, or at a refusal's pause, is
// stored as the visit stands: with the charm point and the flirt used, so
// hanging up and calling again is no way to more charm or a second try.
struct FlirtCut {
  const char* name;
  const char* keys;    // sent at the menu; empty: the hang-up comes there
  const char* cut_at;  // then the hang-up comes when this shows
};

void PrintTo(const FlirtCut& cut, std::ostream* os) { *os << cut.name; }

class FlirtCutVisit : public ::testing::TestWithParam<FlirtCut> {};

TEST_P(FlirtCutVisit, HangUpStillUsesTheDaysFlirt) {
  const FlirtCut& cut = GetParam();
  GameDir dir;
  WriteMaintStamp(dir);
  WritePlayers(dir, {{1, KnownPlayer("Tester", "Gunk", 'M')}});
  {
    Door door(dir);
    ASSERT_TRUE(EnterSewers(door));
    ASSERT_TRUE(Say(door, "F", "Whatcha gunna do: "));
    if (*cut.keys) {
      ASSERT_TRUE(Say(door, cut.keys, cut.cut_at));
    }
    door.Hangup();
    EXPECT_EQ(door.WaitExit(), 0);
  }
  Player stored = StoredTester(dir);
  EXPECT_EQ(stored.charm, 2);
  EXPECT_EQ(stored.flirted_today, 1);

  Door again(dir);
  ASSERT_TRUE(EnterSewers(again));
  ASSERT_TRUE(Say(again, "F", "She walks away form you."));
  ASSERT_TRUE(PauseToSewers(again));
  EXPECT_EQ(QuitFromSewers(again), 0);
  EXPECT_EQ(StoredTester(dir).charm, 2);
}

INSTANTIATE_TEST_SUITE_P(
    Cuts, FlirtCutVisit,
    ::testing::Values(FlirtCut{"AtTheMenu", "", ""},
                      FlirtCut{"AtARefusalsPause", "R", "calls you a little boy!"}),
    [](const ::testing::TestParamInfo<FlirtCut>& info) { return std::string(info.param.name); });

// Finds the unread mail to a recipient in mail.dat and returns its first
// text line ("" when there is none).
std::string MailTextTo(const GameDir& dir, const std::string& recipient) {
  std::string bytes = dir.Read("mail.dat");
  constexpr size_t kRecord = 4609;
  for (size_t at = 0; at + kRecord <= bytes.size(); at += kRecord) {
    auto field = [&](size_t offset) {
      return bytes.substr(at + offset + 1, static_cast<unsigned char>(bytes[at + offset]));
    };
    if (bytes[at + 4608] == 0 && field(0) == recipient && field(512) == "Protoplasm!")
      return field(768);
  }
  return "";
}

// A game of the caller's Gunk and Other's Blob, with their pods.
void TwoViruses(GameDir& dir, uint16_t gunk_pods, const std::string& blob_name,
                uint16_t blob_pods) {
  WriteMaintStamp(dir);
  Player gunk = KnownPlayer("Tester", "|10Gunk");
  gunk.pods = gunk_pods;
  Player blob = KnownPlayer("Secret Sam", blob_name, 'F', 7, 11, 2026);
  blob.pods = blob_pods;
  blob.size = 321;
  WritePlayers(dir, {{1, gunk}, {2, blob}});
}

// One transfer from the sewers menu, up to its answer and back.
bool Transfer(Door& door, const std::string& name, const std::string& amount,
              const std::string& max_shown, const std::string& answer) {
  return Say(door, "T", "Who would you like to transfer to: ") &&
         Say(door, name + "\r", "[MAX. " + max_shown + "]: ") &&
         Say(door, amount + "\r", answer) && PauseToSewers(door);
}

TEST(TransferVisitTest, NothingAndTheMaximumAreGivenAndMailed) {
  GameDir dir;
  TwoViruses(dir, 10, "|12Blob", 100);
  Door door(dir);
  ASSERT_TRUE(EnterSewers(door));

  // Oneself, in another letter case, is no receiver.
  ASSERT_TRUE(Say(door, "T", "Who would you like to transfer to: "));
  ASSERT_TRUE(Say(door, "gUNK\r", "Why are you transfering them to yourself? Fool."));
  ASSERT_TRUE(PauseToSewers(door));

  ASSERT_TRUE(Transfer(door, "blob", "0", "9", "Success!"));
  EXPECT_EQ(ReadPlayers(dir)[2].pods, 100);
  EXPECT_EQ(MailTextTo(dir, "blob"),
            "My Friend! I just transfered 0 protoplams pods to you. ENJOY!");
  ASSERT_TRUE(Transfer(door, "BLOB", "-3", "8", "You don't have that many."));
  ASSERT_TRUE(Transfer(door, "BLOB", "9", "8", "You don't have that many."));
  ASSERT_TRUE(Transfer(door, "BLOB", "8", "8", "Success!"));
  EXPECT_EQ(ReadPlayers(dir)[2].pods, 108);
  EXPECT_EQ(MailTextTo(dir, "BLOB"),
            "My Friend! I just transfered 8 protoplams pods to you. ENJOY!");

  // With no pods left, the service turns the giver away at once.
  ASSERT_TRUE(Say(door, "T", "none to give out."));
  ASSERT_TRUE(PauseToSewers(door));
  EXPECT_EQ(QuitFromSewers(door), 0);
  EXPECT_EQ(StoredTester(dir).pods, 0);
}

TEST(TransferVisitTest, ReceiverStopsAtTheLargestPurseAndTheGiverPaysWhatFits) {
  GameDir dir;
  TwoViruses(dir, 10, "Blob", 65530);
  Door door(dir);
  ASSERT_TRUE(EnterSewers(door));
  ASSERT_TRUE(Transfer(door, "Blob", "9", "9", "Success!"));
  EXPECT_EQ(ReadPlayers(dir)[2].pods, 65535);
  EXPECT_EQ(MailTextTo(dir, "Blob"),
            "My Friend! I just transfered 5 protoplams pods to you. ENJOY!");
  EXPECT_EQ(QuitFromSewers(door), 0);
  EXPECT_EQ(StoredTester(dir).pods, 4);  // the fee and the five that fitted
}

TEST(SpyVisitTest, ShowsTheRealHandleForFivePods) {
  GameDir dir;
  TwoViruses(dir, 5, "|13Blob", 42);
  Door door(dir);
  ASSERT_TRUE(EnterSewers(door));
  ASSERT_TRUE(Say(door, "S", "Who would you like to spy on: "));
  ASSERT_TRUE(Say(door, "nobody\r", "Sorry, I couldn't Find that person"));
  ASSERT_TRUE(PauseToSewers(door));
  ASSERT_TRUE(Say(door, "S", "Who would you like to spy on: "));
  door.Send("bLOB\r");
  for (const char* text : {"Blob  #2", "RealName: SECRET SAM", "Size: 321",
                           "Last On: 11/7/2026", "Protoplasm Pods: 42"})
    ASSERT_TRUE(WaitForVisible(door, text)) << text;
  ASSERT_TRUE(PauseToSewers(door));
  ASSERT_TRUE(Say(door, "S", "you don't have that much!"));  // the pods are spent
  ASSERT_TRUE(PauseToSewers(door));
  EXPECT_EQ(QuitFromSewers(door), 0);
  EXPECT_EQ(StoredTester(dir).pods, 0);
}

}  // namespace
}  // namespace e2e
