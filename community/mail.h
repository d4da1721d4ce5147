// mail.dat: fixed 4609-byte records, slots reused once read.
#pragma once

#include <cstdint>
#include <string>

#include "records/pstring.h"

#pragma pack(push, 1)
struct MailRecord {
  PString<255> recipient;       // 0
  PString<255> sender;          // 256
  PString<255> topic;           // 512
  PString<255> text_lines[15];  // 768: the first empty line ends the text
  uint8_t read_flag;            // 4608: 0 unread, 1 read (a free slot)
};
#pragma pack(pop)
static_assert(sizeof(MailRecord) == 4609);
inline const char kMailFile[] = "mail.dat";

void SendMail(const std::string& recipient, const std::string& sender,
              const std::string& topic, const std::string& text);
void ReadMail();
void WriteMail();
void ReplyMail();
