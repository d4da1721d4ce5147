#include "community/mail.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>

#include "platform/files.h"

namespace {

MailRecord WithFlag(uint8_t flag, const std::string& topic) {
  MailRecord record = BlankMail();
  record.topic.Set(topic);
  record.read_flag = flag;
  return record;
}
std::string Bytes(const MailRecord& record) {
  return std::string(reinterpret_cast<const char*>(&record), sizeof record);
}

class MailFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/zelvina-mail-XXXXXX";
    dir_ = mkdtemp(tmpl);
    old_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_);
  }
  void TearDown() override {
    std::filesystem::current_path(old_);
    std::filesystem::remove_all(dir_);
  }
  static std::string Read(const std::string& name) {
    std::string bytes;
    ReadWholeFile(name, bytes);
    return bytes;
  }
  static MailRecord At(int64_t slot) {
    MailRecord record = BlankMail();
    EXPECT_EQ(ReadAt(kMailFile, slot * kMailRecordSize, &record, sizeof record),
              kMailRecordSize);
    return record;
  }
  std::string dir_;
  std::filesystem::path old_;
};

TEST(MailLayout, FieldsSitAtTheirFileOffsets) {
  EXPECT_EQ(offsetof(MailRecord, recipient), 0u);
  EXPECT_EQ(offsetof(MailRecord, sender), 256u);
  EXPECT_EQ(offsetof(MailRecord, topic), 512u);
  EXPECT_EQ(offsetof(MailRecord, text_lines), 768u);
  EXPECT_EQ(offsetof(MailRecord, text_lines) + 14 * 256, 4352u);
  EXPECT_EQ(offsetof(MailRecord, read_flag), 4608u);
  EXPECT_EQ(sizeof(MailRecord), 4609u);
}

TEST(MailLayout, FindMailSlotTakesTheLowestFreeWholeRecord) {
  std::string unread = Bytes(WithFlag(0, "u"));
  std::string read = Bytes(WithFlag(1, "r"));
  std::string damaged = Bytes(WithFlag(7, "d"));
  struct Case {
    std::string file;
    int64_t slot;
  } cases[] = {
      {"", 0},
      {unread, 1},
      {read, 0},
      {unread + unread + read + read, 2},
      {unread + damaged, 2},                    // a strange flag is no free slot
      {unread + read.substr(0, 4609 - 1), 1},   // a partial tail is overwritten
      {unread + std::string(100, '\x01'), 1},   // even when its bytes look free
  };
  for (const Case& c : cases)
    EXPECT_EQ(FindMailSlot(c.file), c.slot) << c.file.size();
}

TEST_F(MailFiles, SendMailFillsTheRecordAndReusesReadSlots) {
  SendMail("|13Blob", "Zelvina", "Welcome!", "I hope you make me proud!");
  ASSERT_EQ(Read(kMailFile).size(), 4609u);
  MailRecord first = At(0);
  EXPECT_EQ(first.recipient.Get(), "Blob");
  EXPECT_EQ(first.sender.Get(), "Zelvina");
  EXPECT_EQ(first.topic.Get(), "Welcome!");
  EXPECT_EQ(first.text_lines[0].Get(), "I hope you make me proud!");
  EXPECT_EQ(first.text_lines[1].length, 0);
  EXPECT_EQ(first.read_flag, 0);

  SendMail("two", "x", "t", "second");
  SendMail("three", "x", "t", "third");
  // Free slots 0 and 2: the next message takes 0, then 2, then appends.
  ASSERT_EQ(WriteAt(kMailFile, 0 * 4609 + 4608, "\x01"), 0);
  ASSERT_EQ(WriteAt(kMailFile, 2 * 4609 + 4608, "\x01"), 0);
  SendMail("four", "x", "t", "4");
  SendMail("five", "x", "t", "5");
  SendMail("six", "x", "t", "6");
  EXPECT_EQ(Read(kMailFile).size(), 4u * 4609);
  const char* expected[] = {"four", "two", "five", "six"};
  for (int slot = 0; slot < 4; ++slot) {
    EXPECT_EQ(At(slot).recipient.Get(), expected[slot]);
    EXPECT_EQ(At(slot).read_flag, 0);
  }
}

TEST_F(MailFiles, SendMailStripsControlCharactersEverywhere) {
  SendMail("Bo\x1B" "b", "Ev\x07il", "To\rpic", "\x1B[2Jhi\x7F there\x1B]0;x\x07");
  MailRecord record = At(0);
  EXPECT_EQ(record.recipient.Get(), "Bob");
  EXPECT_EQ(record.sender.Get(), "Evil");
  EXPECT_EQ(record.topic.Get(), "Topic");
  EXPECT_EQ(record.text_lines[0].Get(), "[2Jhi there]0;x");
}

TEST_F(MailFiles, APartialTailIsReplacedByTheNextWholeRecord) {
  std::string kept = Bytes(WithFlag(0, "kept"));
  ASSERT_EQ(ReplaceFile(kMailFile, kept + std::string(1000, 'G')), 0);
  SendMail("new", "x", "t", "text");
  std::string file = Read(kMailFile);
  ASSERT_EQ(file.size(), 2u * 4609);
  EXPECT_EQ(file.substr(0, 4609), kept);
  EXPECT_EQ(At(1).recipient.Get(), "new");
}

TEST_F(MailFiles, StoreMailLeavesNoStaleTextBehindTheMessage) {
  MailRecord old = WithFlag(1, "old");
  for (auto& line : old.text_lines) line.Set("stale secret");
  ASSERT_EQ(ReplaceFile(kMailFile, Bytes(old)), 0);
  SendMail("new", "x", "t", "text");
  MailRecord record = At(0);
  for (int i = 1; i < 15; ++i) EXPECT_EQ(record.text_lines[i].Get(), "") << i;
}

}  // namespace
