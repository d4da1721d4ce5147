/*
 * Turns the raw bytes of a player or mail file into text. ListScores and ListMail both hand their
 * record size, decoder, free test and block printer to ListRecords, which walks the whole records
 * and counts those it prints. That count goes into the heading, so the body is built first and
 * joined on after the heading. Bytes left over at the end are never decoded, only reported by
 * TailNote between the two.
 */
#include "tools/listings.h"

#include <cstdio>
#include <string>

#include "community/mail.h"
#include "records/player.h"
#include "tools/cp437_text.h"

namespace {

std::string Num(long long n) { return std::to_string(n); }
std::string YesNo(uint8_t flag) { return flag ? "yes" : "no"; }

template <int N>
std::string Text(const PString<N>& field) { return Cp437ToSource(field.Get()); }

// A damaged file may end in part of a record; say so rather than guess.
std::string TailNote(size_t size, size_t record) {
  // With records of 100 bytes, a file of 250 would give 50 here and so the note; an empty file
  // gives 0 and no note.
  if (size % record == 0) return "";
  return "(the file ends with " + Num(static_cast<long long>(size % record)) +
         " bytes that are not a whole record: it is damaged)\n";
}

std::string PlayerBlock(size_t slot, const Player& p) {
  // Only printable ASCII is shown as it is. Any other byte, such as 0 or a control code, becomes a
  // question mark, so it cannot disturb the terminal.
  std::string gender = p.gender >= 0x20 && p.gender < 0x7F ? std::string(1, p.gender) : "?";
  std::string out = "Slot " + Num(static_cast<long long>(slot)) + (p.slot_free ? "  free" : "  in use") + "\n";
  out += "  handle " + Text(p.handle) + "\n";
  out += "  virus  " + Text(p.virus_name) + "\n";
  out += "  gender " + gender + "  stealth level " + Num(p.stealth_level) + "  size " +
         Num(p.size) + " of " + Num(p.max_size) + "  files infected " + Num(p.files_infected) + "\n";
  out += "  pods " + Num(p.pods) + "  attacks left " + Num(p.attacks_left) + "  battles left " +
         Num(p.battles_left) + "  charm " + Num(p.charm) + "  mutation " + Num(p.mutation) +
         "  children " + Num(p.children) + "  team " + Num(p.team) + "\n";
  char date[32];
  std::snprintf(date, sizeof date, "%04u-%02u-%02u", p.last_year, p.last_month, p.last_day);
  // Month 0 marks a player with no save date, so the date built above is then dropped for "never".
  out += "  dead " + YesNo(p.dead) + "  flirted today " + YesNo(p.flirted_today) +
         "  riddle failed today " + YesNo(p.riddle_today) + "  last saved " +
         (p.last_month == 0 ? std::string("never") : std::string(date)) + "\n";
  return out;
}

std::string MailBlock(size_t slot, const MailRecord& m) {
  std::string out = "Message " + Num(static_cast<long long>(slot)) +
                    (m.read_flag ? "  read (free slot)" : "  unread") + "\n";
  out += "  to    " + Text(m.recipient) + "\n";
  out += "  from  " + Text(m.sender) + "\n";
  out += "  topic " + Text(m.topic) + "\n";
  for (const auto& line : m.text_lines) {
    if (line.Get().empty()) break;  // the first empty line ends the text
    out += "  | " + Text(line) + "\n";
  }
  return out;
}

bool PlayerSlotFree(const Player& p) { return p.slot_free != 0; }
bool MailSlotFree(const MailRecord& m) { return m.read_flag != 0; }

// The blocks of the records from first on; free ones only when all is set.
template <typename Record>
std::string ListRecords(std::string_view bytes, size_t record_size, Record (*decode)(std::string_view),
                        size_t first, bool all, bool (*is_free)(const Record&),
                        std::string (*block)(size_t, const Record&), int& shown) {
  std::string out;
  shown = 0;
  // The division rounds down, so a partial last record is never reached and substr always yields a
  // full record. A file shorter than one record, or with none past first, gives an empty list.
  for (size_t slot = first; slot < bytes.size() / record_size; ++slot) {
    Record r = decode(bytes.substr(slot * record_size, record_size));
    // The record is decoded before this test because the free flag lies inside it. Skipped slots
    // keep their numbers: if slot 1 is free, the next block is still headed 2.
    if (is_free(r) && !all) continue;
    out += block(slot, r);
    ++shown;
  }
  return out;
}

}  // namespace

std::string ListScores(std::string_view bytes, bool all) {
  size_t records = bytes.size() / kPlayerRecordSize;
  int shown = 0;
  std::string out =
      ListRecords(bytes, kPlayerRecordSize, DecodePlayer, 1, all, PlayerSlotFree, PlayerBlock, shown);
  std::string head = "scores.dat: " + Num(records > 0 ? static_cast<long long>(records - 1) : 0) +
                     " slots, " + Num(shown) + (all ? " listed\n" : " in use\n");
  return head + TailNote(bytes.size(), kPlayerRecordSize) + out;
}

std::string ListMail(std::string_view bytes, bool all) {
  const size_t record_size = static_cast<size_t>(kMailRecordSize);
  size_t records = bytes.size() / record_size;
  int shown = 0;
  // Mail has no reserved first record, so the walk starts at 0 and the slot count is the full
  // record count. A read message counts as free, hence "unread" for the ones shown without all.
  std::string out = ListRecords(bytes, record_size, DecodeMail, 0, all, MailSlotFree, MailBlock, shown);
  std::string head = "mail.dat: " + Num(static_cast<long long>(records)) + " slots, " + Num(shown) +
                     (all ? " listed\n" : " unread\n");
  return head + TailNote(bytes.size(), record_size) + out;
}
