// Mail between two visits: one caller writes, the next reads, answers with
// a quotation, and the answer reaches the first caller on the next visit.
#include <gtest/gtest.h>


#include "community/mail.h"
#include "tests/e2e/harness.h"
#include "tests/e2e/harness_visit.h"

namespace {

using e2e::Answer;
using e2e::Door;
using e2e::DoorOptions;
using e2e::GameDir;

DoorOptions As(const std::string& alias) {
  DoorOptions options;
  options.alias = alias;
  return options;
}

// The way in up to the first waiting message (no message is answered).
const std::vector<Answer> kToFirstMessage = {
    {"[Press Any Key]", " "},
    {"esterday's News: ", "C"},
};

// Slots count from 0, so slot 0 needs a file of at least one whole record. The size check keeps
// substr from throwing past the end or handing DecodeMail a short record.
MailRecord MailAt(const GameDir& dir, int slot) {
  std::string file = dir.Read(kMailFile);
  if (static_cast<int64_t>(file.size()) < (slot + 1) * kMailRecordSize) {
    // ADD_FAILURE marks the test failed and goes on; the ASSERT macros cannot be used in a
    // function that returns a value.
    ADD_FAILURE() << "mail.dat holds no record " << slot;
    return BlankMail();
  }
  return DecodeMail(std::string_view(file).substr(slot * kMailRecordSize, kMailRecordSize));
}

TEST(MailVisits, WrittenMailIsReadAndAnsweredWithAQuotation) {
  GameDir dir;
  e2e::WritePlayers(dir, {{1, e2e::KnownPlayer("Alice", "|13Blob")},
                          {2, e2e::KnownPlayer("Bobby", "Glop")}});
  e2e::WriteMaintStamp(dir);
  dir.InstallShippedData();

  {
    // Each visit has its own block, so its door is gone before mail.dat is read and the next
    // caller enters the same directory.
    Door door(dir, As("Alice"));
    ASSERT_TRUE(e2e::EnterAsKnownVirus(door));
    door.Send("W");
    ASSERT_TRUE(e2e::WaitForVisible(door, "Send mail to whom? "));
    door.Send("glop\r");
    ASSERT_TRUE(e2e::WaitForVisible(door, "Message Topic: "));
    door.Send("Lunch\r");
    ASSERT_TRUE(e2e::WaitForVisible(door, "You have 15 lines."));
    door.Send("Meet me at the |14pond|15 today\r");
    // The \x01 escape ends at the s, which is no hex digit, so "snacks" stays whole.
    door.Send("bring \x07\x0C\x01snacks\r");  // bell, form feed, ^A
    // An empty line ends the message.
    door.Send("\r");
    ASSERT_TRUE(e2e::WaitForVisible(door, "Mail sent!"));
    door.Send(" ");
    ASSERT_TRUE(e2e::WaitForVisible(door, e2e::kMainMenuPrompt));
    ASSERT_TRUE(e2e::QuitFromMainMenu(door));
  }
  MailRecord sent = MailAt(dir, 0);
  // Names are stored in capitals and without colour codes: "glop" as typed becomes GLOP, and
  // "|13Blob" becomes BLOB. The topic and text keep their case, and the text its colour codes.
  EXPECT_EQ(sent.recipient.Get(), "GLOP");
  EXPECT_EQ(sent.sender.Get(), "BLOB");
  EXPECT_EQ(sent.topic.Get(), "Lunch");
  EXPECT_EQ(sent.text_lines[0].Get(), "Meet me at the |14pond|15 today");
  EXPECT_EQ(sent.text_lines[1].Get(), "bring snacks");  // no control byte stored
  EXPECT_EQ(sent.text_lines[2].Get(), "");
  EXPECT_EQ(sent.read_flag, 0);

  {
    Door door(dir, As("Bobby"));
    ASSERT_TRUE(e2e::PlayUntil(door, "End of message command: ", kToFirstMessage));
    std::string screen = e2e::VisibleText(door.Output());
    EXPECT_NE(screen.find("Title: Lunch"), std::string::npos);
    EXPECT_NE(screen.find("From: BLOB"), std::string::npos);
    EXPECT_NE(screen.find("Meet me at the pond today"), std::string::npos);
    door.Send("R");
    ASSERT_TRUE(e2e::WaitForVisible(door, "Quote Previous Message? "));
    // Enter alone accepts the quotation.
    door.Send("\r");
    // The two quoted lines count against the 15, which leaves 13.
    ASSERT_TRUE(e2e::WaitForVisible(door, "You have 13 lines."));
    ASSERT_TRUE(e2e::WaitForVisible(door, "> bring snacks"));
    door.Send("Sure thing\r\r");
    ASSERT_TRUE(e2e::WaitForVisible(door, "Mail sent!"));
    door.Send(" ");
    ASSERT_TRUE(e2e::WaitForVisible(door, e2e::kMainMenuPrompt));
    ASSERT_TRUE(e2e::QuitFromMainMenu(door));
  }
  // The answer took the slot of the message it answers.
  MailRecord reply = MailAt(dir, 0);
  // Still one record long: the reply overwrote slot 0 and nothing was appended.
  EXPECT_EQ(dir.Read(kMailFile).size(), static_cast<size_t>(kMailRecordSize));
  EXPECT_EQ(reply.recipient.Get(), "BLOB");
  EXPECT_EQ(reply.sender.Get(), "GLOP");
  EXPECT_EQ(reply.topic.Get(), "Lunch");
  // Padding goes by visible width: "Meet me at the pond today" is 25 characters without its colour
  // codes, so 52 spaces fill it to 77 after the "> ".
  EXPECT_EQ(reply.text_lines[0].Get(),
            "> Meet me at the |14pond|15 today" + std::string(77 - 25, ' '));
  EXPECT_EQ(reply.text_lines[2].Get(), "Sure thing");
  EXPECT_EQ(reply.text_lines[3].Get(), "");
  EXPECT_EQ(reply.read_flag, 0);

  {
    Door door(dir, As("Alice"));
    ASSERT_TRUE(e2e::PlayUntil(door, "End of message command: ", kToFirstMessage));
    std::string screen = e2e::VisibleText(door.Output());
    EXPECT_NE(screen.find("> Meet me at the pond today"), std::string::npos);
    // The comparison of find and rfind below relies on this check: with the text absent, both
    // would give npos and compare equal.
    EXPECT_NE(screen.find("Sure thing"), std::string::npos);
    door.Send("N");
    ASSERT_TRUE(e2e::WaitForVisible(door, e2e::kMainMenuPrompt));
    ASSERT_TRUE(e2e::QuitFromMainMenu(door));
    // Shown once only.
    EXPECT_EQ(e2e::VisibleText(door.Output()).find("Sure thing"),
              e2e::VisibleText(door.Output()).rfind("Sure thing"));
  }
  // Reading sets the flag from 0 to 1 and leaves the record in its slot.
  EXPECT_EQ(MailAt(dir, 0).read_flag, 1);
}

}  // namespace
