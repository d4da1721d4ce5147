/*
 * Calls LeagueCommand inside the test process on a temporary game directory and checks its exit
 * code, its two output streams and the files it leaves. A test lays out files in dir_, calls Run,
 * then reads out_ and err_, which hold the text of the latest run only. In the longer test each
 * step starts from the files the earlier ones left, so the order of its steps matters.
 */
#include "tools/league_command.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "league/league_config.h"
#include "league/outbound.h"
#include "league/packet.h"
#include "records/score_file.h"
#include "records/score_store.h"
#include "tests/league/packet_sample.h"
#include "tests/tools/tools_fixture.h"

namespace {

// zeldata league as the sysop runs it: a game directory given on the
// command line, whatever the current one is.
class LeagueCommandTest : public ::testing::Test {
 protected:
  // The current directory belongs to the whole process, so it is saved here and put back in
  // TearDown, which GoogleTest calls before dir_ is destroyed.
  void SetUp() override { old_ = std::filesystem::current_path(); }
  void TearDown() override { std::filesystem::current_path(old_); }
  // Goes back to old_ first, so the command has to find the game by its DIR argument even after a
  // test has entered dir_. Both captures end before the return, so a failed expectation prints
  // normally.
  int Run(const std::vector<std::string>& args) {
    std::filesystem::current_path(old_);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    int code = LeagueCommand(args);
    out_ = testing::internal::GetCapturedStdout();
    err_ = testing::internal::GetCapturedStderr();
    return code;
  }
  // The one link, 2:100/2, is both the sender of the packet tossed below and the address the
  // export goes to.
  void WriteConfig() {
    dir_.Write("league.toml", "board = \"Board A\"\naddress = \"2:100/1\"\noutbound = \"" +
                                  dir_.File("out") + "\"\ninbound = \"" + dir_.File("in") +
                                  "\"\n[[link]]\naddress = \"2:100/2\"\n");
  }

  TempGameDir dir_;
  std::filesystem::path old_;
  std::string out_, err_;
};

TEST_F(LeagueCommandTest, UsageAndRefusals) {
  // Code 2 answers a command line that does not fit; code 1 a well-formed one that fails, as with
  // a missing directory or an incomplete league.toml.
  EXPECT_EQ(Run({}), 2);
  EXPECT_EQ(Run({"send"}), 2);
  EXPECT_EQ(Run({"top", dir_.path(), "more"}), 2);
  EXPECT_EQ(Run({"top", dir_.File("missing")}), 1);
  EXPECT_NE(err_.find("zeldata: league: "), std::string::npos) << err_;
  EXPECT_EQ(Run({"export", dir_.path()}), 1);
  EXPECT_NE(err_.find("no league.toml"), std::string::npos) << err_;
  dir_.Write("league.toml", "board = \"Board A\"\naddress = \"2:100/1\"\n");
  EXPECT_EQ(Run({"toss", dir_.path()}), 1);
  EXPECT_EQ(err_, "zeldata: league: league.toml: \"outbound\" is missing\n");
  // The refusal goes to the log in the directory given as well as to stderr.
  EXPECT_NE(dir_.Read("zelvina.log").find("league: league.toml: \"outbound\" is missing"),
            std::string::npos);
  EXPECT_NE(std::string(LeagueUsage()).find("zeldata league top [DIR]"), std::string::npos);
}

TEST_F(LeagueCommandTest, ExportTossAndTop) {
  WriteConfig();
  std::filesystem::create_directories(dir_.File("in"));
  ScoreImage image = BlankScoreImage();
  image[1].slot_free = 0;
  image[1].virus_name.Set("|12Alpha");
  image[1].max_size = 700;
  image[1].stealth_level = 2;
  // WriteScoreImage takes no path, so dir_ must be current here; the next Run leaves it again.
  std::filesystem::current_path(dir_.path());
  WriteScoreImage(image);
  LeaguePacket p = PacketFrom({2, 100, 2}, {2, 100, 1}, 3, "Board B");
  p.viruses = {{"Bravo", "", 9000, 4, true}};
  dir_.Write("in/" + PacketFileName(p.from, p.to, p.sequence), EncodeLeaguePacket(p));

  EXPECT_EQ(Run({"toss", dir_.path()}), 0) << err_;
  EXPECT_NE(out_.find("zeldata: league: toss: packet 00000003 from Board B"), std::string::npos) << out_;
  EXPECT_EQ(Run({"export", dir_.path()}), 0) << err_;
  EXPECT_NE(out_.find("zeldata: league: export to 2:100/2: packet "), std::string::npos) << out_;
  // Net 100 is 0x0064 and node 2 is 0x0002, hence 00640002. Only "in" was created above, so the
  // export has to make "out" itself.
  EXPECT_TRUE(std::filesystem::exists(dir_.File("out/00640002.flo")));
  EXPECT_EQ(Run({"top", dir_.path()}), 0) << err_;
  // Bravo's 9000 from the packet ranks above the local Alpha's 700, and the |12 stored before
  // Alpha's name is not shown.
  size_t bravo = out_.find("  1.  Bravo "), alpha = out_.find("  2.  Alpha ");
  ASSERT_NE(bravo, std::string::npos) << out_;
  ASSERT_NE(alpha, std::string::npos) << out_;
  EXPECT_NE(out_.find("Board B", bravo), std::string::npos);
  EXPECT_NE(out_.find("9000     4  dead"), std::string::npos) << out_;
  EXPECT_NE(out_.find("700     2  alive"), std::string::npos) << out_;

  // A name from the other side with a terminal's escape in it is told
  // without its control bytes.
  dir_.Write("in/zlv-\x1b]0;x\x07.zlp", "junk");
  // Setting a junk file aside is no failure of the toss: the code stays 0.
  EXPECT_EQ(Run({"toss", dir_.path()}), 0) << err_;
  EXPECT_NE(out_.find("set aside"), std::string::npos) << out_;
  EXPECT_EQ(out_.find('\x1b'), std::string::npos) << out_;
  EXPECT_EQ(out_.find('\x07'), std::string::npos) << out_;

  // A toss that could not read its inbound and an export whose link
  // failed say so by their exit code too, for cron and binkd's exec line.
  std::filesystem::rename(dir_.File("in"), dir_.File("in.away"));
  EXPECT_EQ(Run({"toss", dir_.path()}), 1);
  EXPECT_NE(out_.find("cannot be read"), std::string::npos) << out_;
  std::filesystem::rename(dir_.File("in.away"), dir_.File("in"));
  std::filesystem::remove_all(dir_.File("out"));
  // A regular file in the directory's place makes the write fail even for root, whom permission
  // bits would not stop.
  dir_.Write("out", "a file where the outbound should be");
  EXPECT_EQ(Run({"export", dir_.path()}), 1);
  EXPECT_NE(out_.find("cannot write in the outbound"), std::string::npos) << out_;
  std::filesystem::remove(dir_.File("out"));
  EXPECT_EQ(Run({"export", dir_.path()}), 0) << out_;

  dir_.Write("league.dat", "damaged");
  // A damaged league.dat costs top only a warning, and the local scores are still listed; toss
  // fails and leaves the damaged bytes as they were.
  EXPECT_EQ(Run({"top", dir_.path()}), 0);
  EXPECT_NE(err_.find("league.dat is damaged"), std::string::npos) << err_;
  EXPECT_NE(out_.find("Alpha"), std::string::npos);
  EXPECT_EQ(Run({"toss", dir_.path()}), 1);
  EXPECT_EQ(dir_.Read("league.dat"), "damaged");
}

}  // namespace
