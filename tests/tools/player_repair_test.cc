#include "tools/player_repair.h"

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "records/le_fields.h"
#include "records/player.h"
#include "tests/tools/tools_fixture.h"

namespace {

Player InUse(const std::string& handle, const std::string& name) {
  // bytes a repair must leave alone
  Player p = DecodePlayer(std::string(kPlayerRecordSize, '\x5A'));
  p.handle.Set(handle);
  p.virus_name.Set(name);
  p.slot_free = 0;
  return p;
}

// 100 records: three viruses, a free record with an old name, and free
// blank slots; then a partial record, as a damaged short file may end.
std::string SampleFile() {
  std::vector<Player> records(100, Player{});
  for (Player& p : records) p.slot_free = 1;
  records[2] = InUse("ALICE", "|12Sl|04ime");
  records[5] = InUse("BOB", "Ooze");
  records[9] = InUse("CAROL", "Blob");
  records[11] = InUse("DAVE", "Goner");
  records[11].slot_free = 1;
  return EncodeRecords(records, EncodePlayer) + "tail";
}

// The offsets at which two files of the same size differ.
std::vector<size_t> Differences(const std::string& a, const std::string& b) {
  std::vector<size_t> at;
  for (size_t i = 0; i < a.size() && i < b.size(); ++i)
    if (a[i] != b[i]) at.push_back(i);
  return at;
}

class PlayerRepair : public testing::Test {
 protected:
  void SetUp() override { dir.Write("scores.dat", SampleFile()); }
  std::string Path() const { return dir.File("scores.dat"); }
  TempGameDir dir;
};

TEST_F(PlayerRepair, RenameChangesOnlyTheNameBytes) {
  std::string before = dir.Read("scores.dat");
  std::string message;
  ASSERT_TRUE(RenameVirus(Path(), "sLiMe", "|10Goo", message)) << message;
  std::string after = dir.Read("scores.dat");
  ASSERT_EQ(after.size(), before.size());
  size_t name = 2 * 815 + 256;
  // The length byte, then "|10Goo" over "|12Sl|"; the old name's last
  // characters stay behind the length, as a stored field keeps them.
  for (size_t at : Differences(before, after)) {
    EXPECT_GE(at, name);
    EXPECT_LE(at, name + 6);
  }
  EXPECT_EQ(after.substr(name, 7), "\x06|10Goo");
  EXPECT_EQ(after.substr(name + 7, 5), "04ime");
  EXPECT_NE(message.find("ALICE"), std::string::npos) << message;
  EXPECT_NE(message.find("slot 2"), std::string::npos) << message;

  // Recolouring one's own name is no clash with oneself.
  EXPECT_TRUE(RenameVirus(Path(), "ooze", "|14OOZE", message)) << message;
}

TEST_F(PlayerRepair, DeleteSetsOnlyTheFreeFlag) {
  std::string before = dir.Read("scores.dat");
  std::string message;
  ASSERT_TRUE(DeleteVirus(Path(), "|03BLOB", message)) << message;
  std::string after = dir.Read("scores.dat");
  std::vector<size_t> changed = Differences(before, after);
  ASSERT_EQ(changed.size(), 1u);
  EXPECT_EQ(changed[0], 9u * 815 + 798);
  EXPECT_EQ(after[changed[0]], 1);
  EXPECT_EQ(after.size(), before.size());
  EXPECT_FALSE(DeleteVirus(Path(), "Blob", message));  // gone now
}

TEST_F(PlayerRepair, RefusalsChangeNothingAndSayWhy) {
  // A second "Ooze" under other colours, as old files may hold.
  Player twin = InUse("EVE", "|02OOZE");
  std::string file = dir.Read("scores.dat");
  file.replace(20 * 815, 815, EncodePlayer(twin));
  dir.Write("scores.dat", file);
  struct Case {
    const char* name;
    const char* new_name;  // nullptr: delete
    const char* reason;
  };
  const Case cases[] = {
      {"Slime", "|CLWiper", "|CL"},
      {"Slime", "Line|CRBreak", "|CR"},
      {"Slime", "ab", "fewer than 3"},
      {"Slime", "Ze|05lvina", "hostess"},
      {"Slime", "bLoB", "another virus"},
      {"Slime", "|09b|10l|11o|12b", "another virus"},
      {"Slime", "Snow\xE2\x98\x83", "code page 437"},
      {"Nobody", "Somebody", "no virus in use"},
      {"Goner", "Back Again", "no virus in use"},  // a free record is nobody
      {"Ooze", "Ooze Two", "2 viruses are called"},
      {"Nobody", nullptr, "no virus in use"},
      {"ooze", nullptr, "slots 5 20"},
  };
  for (const Case& c : cases) {
    std::string message;
    bool done = c.new_name ? RenameVirus(Path(), c.name, c.new_name, message)
                           : DeleteVirus(Path(), c.name, message);
    EXPECT_FALSE(done) << c.name;
    EXPECT_NE(message.find(c.reason), std::string::npos) << c.name << ": " << message;
    EXPECT_EQ(dir.Read("scores.dat"), file) << c.name;
  }
  std::string message;
  EXPECT_FALSE(RenameVirus(dir.File("missing.dat"), "Slime", "Goo", message));
  EXPECT_NE(message.find("cannot read"), std::string::npos) << message;

  // A file longer than its 101 records is damaged: neither repair touches it.
  std::string oversized = SampleFile().substr(0, 100 * 815) + std::string(815, '\0') + "x";
  dir.Write("scores.dat", oversized);
  EXPECT_FALSE(RenameVirus(Path(), "Slime", "Goo", message));
  EXPECT_EQ(message, "bad game file: " + Path() + " holds 82316 bytes, more than its 101 records "
                     "(82315 bytes); keep a copy and cut it with truncate -s 82315 " + Path());
  EXPECT_FALSE(DeleteVirus(Path(), "Slime", message));
  EXPECT_NE(message.find("more than its 101 records"), std::string::npos) << message;
  EXPECT_EQ(dir.Read("scores.dat"), oversized);
}

// The game directory's top list bulletin shows a repair at once (a deleted
// cheater leaves the BBS's bulletin now, not at the next caller's save); a
// player file with no bulletins folder beside it gets none.
TEST_F(PlayerRepair, TheTopBulletinFollowsARepair) {
  ASSERT_EQ(mkdir(dir.File("bulletins").c_str(), 0755), 0);
  std::string message;
  ASSERT_TRUE(RenameVirus(Path(), "slime", "|10Goo", message)) << message;
  ASSERT_TRUE(DeleteVirus(Path(), "blob", message)) << message;
  std::string top = dir.Read("bulletins/top.txt");
  struct Case {
    const char* name;
    bool listed;
  } cases[] = {{"Goo", true}, {"Ooze", true}, {"Slime", false}, {"Blob", false}};
  for (const Case& c : cases) {
    EXPECT_EQ(top.find(c.name) != std::string::npos, c.listed) << c.name << "\n" << top;
  }
  EXPECT_NE(dir.Read("bulletins/top.html").find("Goo"), std::string::npos);
  EXPECT_NE(dir.Read("bulletins/top.ans").find("Goo"), std::string::npos);

  TempGameDir copy;  // a copy mended elsewhere: no bulletins appear beside it
  copy.Write("scores.dat", SampleFile());
  ASSERT_TRUE(DeleteVirus(copy.File("scores.dat"), "ooze", message)) << message;
  EXPECT_FALSE(std::filesystem::exists(copy.File("bulletins")));
}

}  // namespace
