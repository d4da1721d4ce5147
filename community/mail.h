// mail.dat: fixed 4609-byte records, numbered from 0, no header. A read
// message frees its slot, which the next message written anywhere takes.
// Every change to the file finds its slot and writes the record under the
// mail.dat lock, so two nodes never take the same slot.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "records/pstring.h"

// The fields in their order in the record, with their offsets on disk;
// community/mail_codec.cc reads and writes them there.
struct MailRecord {
  PString<255> recipient;       // 0
  PString<255> sender;          // 256
  PString<255> topic;           // 512
  PString<255> text_lines[15];  // 768: the first empty line ends the text
  uint8_t read_flag;            // 4608: 0 unread, 1 read (a free slot)
};
inline const char kMailFile[] = "mail.dat";
// The slots the game uses, 0 .. kMailSlots-1: room for 100 messages waiting
// for each of 100 players, and a bound on the walk before every main menu
// (46 MB at most). Records past them are never read; when every slot holds
// unread mail, a new message is not stored.
constexpr int64_t kMailSlots = 10000;
constexpr int64_t kMailRecordSize = 4609;
// What is said of a mail.dat of size bytes that goes on past those slots.
std::string MailSlotsIgnoredText(int64_t size);
// The read flag's offset in a record: marking a message read, or a slot
// free, writes that one byte.
constexpr int64_t kMailReadFlagOffset = 4608;
// The record from its bytes on disk (bytes past a short buffer read as 0),
// and back: a record decoded and encoded again gives the same bytes.
MailRecord DecodeMail(std::string_view bytes);
std::string EncodeMail(const MailRecord& record);

// Stores one unread message whose only line is text. Pipe codes are removed
// from both names; control characters from all four strings.
void SendMail(const std::string& recipient, const std::string& sender,
              const std::string& topic, const std::string& text);
// Shows and consumes every unread message of the player in play.
void ReadMail();
// The line of keys under each message ReadMail shows, drawn from its keys.
std::string MailKeysLine();
// The main menu's W: asks for a name, a topic and the text, then stores it.
void WriteMail();
// Answers the message ReadMail has just shown, optionally quoting it.
void ReplyMail();

// Mail for a virus on another board. The shell sets the slots at start;
// for a board in a league of boards they send a message written to
// "NAME@BOARD" (a name no virus here bears) to that board. Unset, or when
// is_remote says no, every name is a local one and the mail goes as ever.
struct RemoteMailHooks {
  // Whether the name, which no virus here bears, is another board's address.
  bool (*is_remote)(const std::string& name) = nullptr;
  // For such an address, asked before the message is written: "" when mail
  // can go there, otherwise the line telling the caller why not (no such
  // board, ...); nothing is written then. nullptr: always "".
  std::string (*refusal)(const std::string& name) = nullptr;
  // Sends the text lines (up to the first empty one) from the writer's
  // virus name to the address; returns the line telling the caller what
  // became of it (queued, no such board, ...).
  std::string (*send)(const std::string& from_virus, const std::string& to,
                      const std::vector<std::string>& lines) = nullptr;
};
extern RemoteMailHooks remote_mail;

// --- The steps, shared and tested on their own ---
// A record of zero bytes, read_flag 0.
MailRecord BlankMail();
// The slot a new message takes in a mail file of these bytes: the lowest
// whole record with read_flag 1, else the number of whole records (a
// partial record at the end is a damaged one and is overwritten).
int64_t FindMailSlot(std::string_view file_bytes);
// FindMailSlot over mail.dat as it is now, read a chunk at a time (call it
// under the mail.dat lock), within the first kMailSlots slots: kMailSlots
// when they all hold unread mail. A missing file gives 0.
int64_t FindMailSlotInFile();
// Stores several messages with one walk of mail.dat under its lock, each in
// the next free slot. A message whose maybe_stored flag is set (one a
// killed run may have written already) is first looked for: a record of
// the same bytes anywhere in the slots (read or not) counts as it, and it
// is not written again. Returns per message its slot, or -1 when mail.dat
// is full (the message is not stored). maybe_stored may be shorter than
// records (missing flags are false).
std::vector<int64_t> StoreMails(std::vector<MailRecord> records,
                                const std::vector<bool>& maybe_stored);
// Writes the record into the slot FindMailSlotInFile gives, under the lock;
// control characters are removed from its strings first. Returns the slot,
// or -1 when mail.dat is full (said on the console and in the sysop log).
// A failed write is a fatal I/O error.
int64_t StoreMail(MailRecord record);
// The daily pass's clean-up: every unread message addressed to none of
// these virus names (the viruses in play) can never be read, and its slot
// is freed, so mail.dat does not grow for ever. Returns how many were freed.
int FreeMailNobodyCanRead(const std::vector<std::string>& virus_names);
// Whether the message is addressed to this virus name (pipe codes removed
// and case ignored on the name, case ignored on the recipient).
bool MailBelongsTo(const MailRecord& record, const std::string& virus_name);
// Whether any record 1..100 of the player file bears this virus name
// (pipe codes removed, case ignored; free slots too).
bool AnyVirusBears(const std::string& name);
// AnyVirusBears, then the line ended with SendLineRaw.
bool FindMailRecipient(const std::string& name);
// The number of lines before the first empty one (15 when none is empty).
int MailLineCount(const MailRecord& record);
// The framed head of a shown message.
// The framed header of message `number` of the `count` being read.
void ShowMailHeader(const std::string& topic, const std::string& sender, int number,
                    int count);
