// mail.dat: every record's codec round trip holds, a new message's slot is a
// freed record or the end of the whole records (the same from the file as
// from its bytes), and a message's text has at most its 15 lines. Reading
// the mail of the first record's recipient (through the file, as a caller
// does, N at every message) leaves none of that virus's mail unread.
#include "community/mail.h"
#include "door/door.h"
#include "platform/files.h"
#include "records/player.h"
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

  FuzzGameDir();
  FuzzWriteFile(kMailFile, bytes);
  FuzzCheck(FindMailSlotInFile() == slot, "the file's slot is the bytes' slot");
  if (whole == 0) return 0;
  player = BlankPlayer();
  player.virus_name.Set(DecodeMail(bytes.substr(0, kMailRecordSize)).recipient.Get());
  FuzzCallerPort('N');
  caller.page_length = 0;
  ReadMail();
  FlushOutput();
  std::string after;
  FuzzCheck(ReadWholeFile(kMailFile, after), "mail.dat is still there");
  for (int64_t i = 0; i < whole; ++i) {
    MailRecord record = DecodeMail(std::string_view(after).substr(i * kMailRecordSize, kMailRecordSize));
    FuzzCheck(record.read_flag != 0 || !MailBelongsTo(record, player.virus_name.Get()),
              "no mail of the reader is left unread");
  }
  return 0;
}
