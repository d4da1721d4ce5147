// The mail record's 4609 bytes in mail.dat, field by field: three names,
// fifteen text lines, the read flag, with no gaps between them.
#include <type_traits>

#include "community/mail.h"
#include "records/le_fields.h"

namespace {

// Each offset is the previous one plus that field's width, so resizing a field moves every later
// one.
constexpr size_t kRecipientAt = 0;
constexpr size_t kSenderAt = kRecipientAt + kPStringWidth<255>;
constexpr size_t kTopicAt = kSenderAt + kPStringWidth<255>;
constexpr size_t kTextLinesAt = kTopicAt + kPStringWidth<255>;
constexpr size_t kLineCount = std::extent_v<decltype(MailRecord::text_lines)>;
// 768 + 15 * 256 = 4608, the line count coming from the array itself.
constexpr size_t kReadFlagAt = kTextLinesAt + kLineCount * kPStringWidth<255>;
// Marking a message read uses the header's offset alone, so a mismatch must stop the build.
static_assert(kReadFlagAt == kMailReadFlagOffset);
static_assert(kReadFlagAt + 1 == kMailRecordSize, "the fields fill the record");

}  // namespace

MailRecord DecodeMail(std::string_view bytes) {
  MailRecord record;
  record.recipient = GetPString<255>(bytes, kRecipientAt);
  record.sender = GetPString<255>(bytes, kSenderAt);
  record.topic = GetPString<255>(bytes, kTopicAt);
  GetPStrings(bytes, kTextLinesAt, record.text_lines);
  // A buffer cut short before this byte gives 0, so the record counts as unread, not as a free
  // slot.
  record.read_flag = GetU8(bytes, kReadFlagAt);
  return record;
}

// Uses the same offsets as DecodeMail; a field changed in one must change in the other.
std::string EncodeMail(const MailRecord& record) {
  std::string bytes(kMailRecordSize, '\0');
  PutPString(bytes, kRecipientAt, record.recipient);
  PutPString(bytes, kSenderAt, record.sender);
  PutPString(bytes, kTopicAt, record.topic);
  PutPStrings(bytes, kTextLinesAt, record.text_lines);
  PutU8(bytes, kReadFlagAt, record.read_flag);
  return bytes;
}
