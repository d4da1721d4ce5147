#include <string>

#include <gtest/gtest.h>

#include "community/mail.h"
#include "tests/records/record_codec_check.h"

namespace {

// Each field set alone on a blank message lands at its offset in mail.dat
// and nowhere else, and reads back from there.
TEST(MailCodec, EachFieldSitsAtItsOffset) {
  codec_test::ExpectFieldsAtTheirOffsets<MailRecord>(
      {
          {"recipient", 0, "\x04" "GLOP", [](MailRecord& m) { m.recipient.Set("GLOP"); }},
          {"sender", 256, "\x07" "Zelvina", [](MailRecord& m) { m.sender.Set("Zelvina"); }},
          {"topic", 512, "\x05" "Lunch", [](MailRecord& m) { m.topic.Set("Lunch"); }},
          {"line 1", 768, "\x02" "hi", [](MailRecord& m) { m.text_lines[0].Set("hi"); }},
          {"line 2", 1024, "\x03" "two", [](MailRecord& m) { m.text_lines[1].Set("two"); }},
          {"line 15", 4352, "\x03" "end", [](MailRecord& m) { m.text_lines[14].Set("end"); }},
          {"read_flag", 4608, "\x01", [](MailRecord& m) { m.read_flag = 1; }},
      },
      kMailRecordSize, DecodeMail, EncodeMail);
  EXPECT_EQ(kMailReadFlagOffset, 4608);
}

TEST(MailCodec, AnyRecordReadAndWrittenAgainIsTheSameBytes) {
  codec_test::ExpectAnyBytesRoundTrip(kMailRecordSize, DecodeMail, EncodeMail);
}

// A full length byte reads the whole line and nothing of the next one; a
// record cut short reads as zero bytes past its end.
TEST(MailCodec, LinesStayInTheirFieldsAndShortBytesReadAsZero) {
  std::string bytes(kMailRecordSize, 'n');
  bytes[768] = '\xFF';
  bytes.replace(769, 255, std::string(255, 'a'));
  MailRecord m = DecodeMail(bytes);
  EXPECT_EQ(m.text_lines[0].Get(), std::string(255, 'a'));
  MailRecord cut = DecodeMail(bytes.substr(0, 1000));
  EXPECT_EQ(cut.text_lines[0].Get().substr(0, 231), std::string(231, 'a'));
  EXPECT_EQ(cut.text_lines[0].Get().substr(231), std::string(24, '\0'));
  EXPECT_EQ(cut.text_lines[1].length, 0);
  EXPECT_EQ(cut.read_flag, 0);
}

}  // namespace
