// mail.dat: every record's codec round trip holds, a new message's slot is a
// freed record or the end of the whole records, and a message's text has at
// most its 15 lines.
#include "community/mail.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view bytes = FuzzBytes(data, size);
  FuzzCheckRecordCodec(bytes, kMailRecordSize, DecodeMail, EncodeMail);
  const int64_t whole = static_cast<int64_t>(bytes.size()) / kMailRecordSize;
  int64_t slot = FindMailSlot(bytes);
  FuzzCheck(slot >= 0 && slot <= whole, "the slot is a whole record or the end");
  if (slot < whole) {
    FuzzCheck(bytes[slot * kMailRecordSize + kMailReadFlagOffset] == 1,
              "a slot inside the file is a read message");
  }
  for (int64_t i = 0; i < whole; ++i) {
    MailRecord record = DecodeMail(bytes.substr(i * kMailRecordSize, kMailRecordSize));
    int lines = MailLineCount(record);
    FuzzCheck(lines >= 0 && lines <= 15, "at most 15 lines");
    MailBelongsTo(record, record.recipient.Get());
  }
  return 0;
}
