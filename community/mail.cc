#include "community/mail.h"

#include <algorithm>
#include <cerrno>
#include <set>

#include "community/line_editor.h"
#include "community/news.h"
#include "door/door.h"
#include "door/game_text.h"
#include "door/menu_table.h"
#include "platform/files.h"
#include "records/player.h"
#include "records/score_file.h"

namespace {

// The message ReadMail has just shown, which ReplyMail answers.
MailRecord shown_mail;

void CheckIo(int error, const char* name) {
  if (error != 0) FatalIoError(error, name);
}

// Missing mail.dat is created empty by whichever operation comes first,
// its directory flushed so that the new file outlasts a power cut.
void EnsureMailFile() {
  if (FileSize(kMailFile) >= 0) return;
  CheckIo(AppendToFile(kMailFile, ""), kMailFile);
  CheckIo(SyncDirectoryOf(kMailFile), kMailFile);
}

// Records read at a time when mail.dat is walked: about 64 KB, so that a
// pass over the file costs one read per chunk and memory stays the same
// however large the file grows.
constexpr int64_t kMailChunkRecords = 14;

// A file that goes on past the slots the game uses: said once a visit.
void ReportSlotsIgnored() {
  int64_t size = FileSize(kMailFile);
  if (size <= kMailSlots * kMailRecordSize) return;
  ReportBadGameFile(kMailFile, MailSlotsIgnoredText(size));
}

// A forward walk over mail.dat, one chunk in memory at a time. Records
// seen through it may be stale by the time they are used (other nodes
// write meanwhile); whoever acts on one reads it again under the lock.
struct MailWalk {
  int64_t chunk_first = 0;  // slot of the first record in chunk
  std::string chunk;        // whole records only (and a partial tail)
  bool at_end = false;

  // The bytes of the chunk holding slot (read when slot lies past the
  // current one); empty at the end of the file. Slots only move forward.
  std::string_view ChunkWith(int64_t slot) {
    int64_t held = static_cast<int64_t>(chunk.size()) / kMailRecordSize;
    if (slot < chunk_first || slot >= chunk_first + held) {
      if (at_end) return {};
      // Never past the last slot the game uses.
      int64_t records = std::min(kMailChunkRecords, kMailSlots - slot);
      if (records <= 0) {
        at_end = true;
        ReportSlotsIgnored();
        return {};
      }
      chunk.resize(static_cast<size_t>(records * kMailRecordSize));
      int64_t n = ReadAt(kMailFile, slot * kMailRecordSize, chunk.data(),
                         static_cast<int64_t>(chunk.size()));
      if (n < 0) {
        if (errno != ENOENT) FatalIoError(errno != 0 ? errno : EIO, kMailFile);
        n = 0;
      }
      chunk.resize(static_cast<size_t>(n));
      chunk_first = slot;
      at_end = n < records * kMailRecordSize;
    }
    return std::string_view(chunk).substr(static_cast<size_t>((slot - chunk_first) * kMailRecordSize));
  }
  // The record at slot; false past the last whole record.
  bool Record(int64_t slot, MailRecord& out) {
    std::string_view bytes = ChunkWith(slot);
    if (bytes.size() < static_cast<size_t>(kMailRecordSize)) return false;
    out = DecodeMail(bytes.substr(0, static_cast<size_t>(kMailRecordSize)));
    return true;
  }
};

// The first slot from `from` on that holds an unread message for the
// reader, or -1 at the end of the file.
int64_t NextMailFor(MailWalk& walk, const std::string& reader, int64_t from) {
  MailRecord record;
  for (int64_t slot = from; walk.Record(slot, record); ++slot)
    if (record.read_flag == 0 && MailBelongsTo(record, reader)) return slot;
  return -1;
}

bool ReadMailRecord(int64_t slot, MailRecord& out) {
  std::string bytes(static_cast<size_t>(kMailRecordSize), '\0');
  int64_t n = ReadAt(kMailFile, slot * kMailRecordSize, bytes.data(), kMailRecordSize);
  if (n < 0) FatalIoError(errno != 0 ? errno : EIO, kMailFile);
  if (n != kMailRecordSize) return false;
  out = DecodeMail(bytes);
  return true;
}

// Drops control characters and clears the bytes past the text, so that a
// stored field holds nothing but its text.
void CleanField(PString<255>& field) {
  std::string text = DropControlCharacters(field.Get());
  field = {};
  field.Set(text);
}

std::string PlainUpperName(const std::string& virus_name) {
  return UpperCase(StripCodes(virus_name));
}

// Claims an unread message of the reader: under the lock it is read again
// and marked read, so that a message is shown once even when the same
// player plays on two nodes. False when the slot holds nothing for us.
bool ClaimMail(int64_t slot, const std::string& reader, MailRecord& out) {
  FileLock lock(kMailFile);
  if (!ReadMailRecord(slot, out)) return false;
  if (out.read_flag != 0 || !MailBelongsTo(out, reader)) return false;
  const char read = 1;
  CheckIo(WriteAt(kMailFile, slot * kMailRecordSize + kMailReadFlagOffset,
                  std::string_view(&read, 1)),
          kMailFile);
  out.read_flag = 1;
  return true;
}

void ShowMailText(const MailRecord& record) {
  for (int i = 0; i < kMailLines; ++i) {
    std::string line = CallerText(record.text_lines[i].Get());
    WritePipedLine((!line.empty() && line[0] == '>' ? "|07" : "|15") + line);
    if (line.empty()) break;
  }
}

// Stores the message the writer has just edited, unless the editor ended
// on an empty first line. Returns whether it was stored.
bool StoreEditedMail(MailRecord& record, int stopped_on) {
  record.read_flag = 0;
  record.sender.Set(PlainUpperName(player.virus_name.Get()));
  if (stopped_on == 1 && record.text_lines[0].length == 0) return false;
  if (StoreMail(record) >= 0) return true;
  BlankLines(1);
  WritePipedLine("|12The mail is full today|15; |12your message could not be sent|15.");
  return false;
}

// Whether mail to this name, which no virus here bears, goes to another
// board.
bool GoesToAnotherBoard(const std::string& name) {
  return remote_mail.is_remote && remote_mail.send && remote_mail.is_remote(name);
}

// For an address on another board that mail cannot reach: tells the
// caller why, after an empty line, then the key pause; true when it did.
bool TellWhyItCannotGo(const std::string& to) {
  std::string refused = remote_mail.refusal ? remote_mail.refusal(to) : "";
  if (refused.empty()) return false;
  BlankLines(1);
  WritePipedLine(refused);
  PressAnyKey();
  return true;
}

// Hands the edited message to another board, unless the editor ended on an
// empty first line, and tells the caller what became of it.
void SendEditedToAnotherBoard(const MailRecord& record, const std::string& to) {
  std::vector<std::string> lines;
  for (int i = 0; i < MailLineCount(record); ++i) lines.push_back(record.text_lines[i].Get());
  if (lines.empty()) return;
  std::string told = remote_mail.send(player.virus_name.Get(), to, lines);
  BlankLines(1);
  WritePipedLine(told);
}

}  // namespace

std::string MailSlotsIgnoredText(int64_t size) {
  return "bad game file: mail.dat holds " + std::to_string(size) + " bytes; only its first " +
         std::to_string(kMailSlots) + " slots are read";
}

RemoteMailHooks remote_mail;

MailRecord BlankMail() {
  return MailRecord{};
}

int64_t FindMailSlot(std::string_view file_bytes) {
  int64_t count = static_cast<int64_t>(file_bytes.size()) / kMailRecordSize;
  for (int64_t slot = 0; slot < count; ++slot) {
    size_t flag = static_cast<size_t>(slot * kMailRecordSize + kMailReadFlagOffset);
    if (file_bytes[flag] == 1) return slot;
  }
  return count;
}

int64_t FindMailSlotInFile() {
  MailWalk walk;
  for (int64_t first = 0;; first += kMailChunkRecords) {
    std::string_view chunk = walk.ChunkWith(first);
    int64_t slot = FindMailSlot(chunk);
    if (slot < kMailChunkRecords) return first + slot;
  }
}

int64_t StoreMail(MailRecord record) {
  CleanField(record.recipient);
  CleanField(record.sender);
  CleanField(record.topic);
  for (PString<255>& line : record.text_lines) CleanField(line);
  FileLock lock(kMailFile);
  int64_t slot = FindMailSlotInFile();
  if (slot >= kMailSlots) {
    ReportBadGameFile(std::string(kMailFile) + " full",
                      "mail.dat is full: " + std::to_string(kMailSlots) +
                          " messages wait unread; new mail is not stored until some are read");
    return -1;
  }
  CheckIo(WriteAt(kMailFile, slot * kMailRecordSize, EncodeMail(record)), kMailFile);
  return slot;
}

std::vector<int64_t> StoreMails(std::vector<MailRecord> records,
                                const std::vector<bool>& maybe_stored) {
  std::vector<std::string> encoded;
  for (MailRecord& record : records) {
    CleanField(record.recipient);
    CleanField(record.sender);
    CleanField(record.topic);
    for (PString<255>& line : record.text_lines) CleanField(line);
    record.read_flag = 0;
    encoded.push_back(EncodeMail(record));
  }
  std::vector<int64_t> slots(records.size(), -1);
  bool looking = false;
  for (size_t i = 0; i < records.size() && i < maybe_stored.size(); ++i) looking |= maybe_stored[i];
  FileLock lock(kMailFile);
  // One walk: the free slots, as many as the messages, and the records
  // that are already there.
  std::vector<int64_t> free_slots;
  int64_t whole_records = 0;
  MailWalk walk;
  for (int64_t first = 0;; first += kMailChunkRecords) {
    std::string_view bytes = walk.ChunkWith(first);
    int64_t whole = static_cast<int64_t>(bytes.size()) / kMailRecordSize;
    for (int64_t i = 0; i < whole; ++i) {
      std::string_view record = bytes.substr(static_cast<size_t>(i * kMailRecordSize), kMailRecordSize);
      if (record[kMailReadFlagOffset] == 1 && free_slots.size() < records.size())
        free_slots.push_back(first + i);
      for (size_t m = 0; looking && m < records.size(); ++m)
        if (m < maybe_stored.size() && maybe_stored[m] && slots[m] < 0 &&
            record.substr(0, kMailReadFlagOffset) ==
                std::string_view(encoded[m]).substr(0, kMailReadFlagOffset))
          slots[m] = first + i;
    }
    whole_records = first + whole;
    if (whole < kMailChunkRecords) break;
    if (!looking && free_slots.size() >= records.size()) break;
  }
  size_t next_free = 0;
  int64_t next_end = whole_records;
  for (size_t m = 0; m < records.size(); ++m) {
    if (slots[m] >= 0) continue;  // stored by the run that was killed
    int64_t slot = -1;
    while (next_free < free_slots.size()) {
      int64_t candidate = free_slots[next_free++];
      if (std::find(slots.begin(), slots.end(), candidate) == slots.end()) {
        slot = candidate;
        break;
      }
    }
    if (slot < 0 && next_end < kMailSlots) slot = next_end++;
    if (slot < 0) continue;
    CheckIo(WriteAt(kMailFile, slot * kMailRecordSize, encoded[m]), kMailFile);
    slots[m] = slot;
  }
  return slots;
}

int FreeMailNobodyCanRead(const std::vector<std::string>& virus_names) {
  std::set<std::string> readers;
  for (const std::string& name : virus_names) readers.insert(PlainUpperName(name));
  FileLock lock(kMailFile);
  MailWalk walk;
  int freed = 0;
  for (int64_t first = 0;; first += kMailChunkRecords) {
    std::string_view bytes = walk.ChunkWith(first);
    int64_t whole = static_cast<int64_t>(bytes.size()) / kMailRecordSize;
    if (whole == 0) break;
    std::string chunk(bytes.substr(0, static_cast<size_t>(whole * kMailRecordSize)));
    bool changed = false;
    for (int64_t i = 0; i < whole; ++i) {
      size_t at = static_cast<size_t>(i * kMailRecordSize);
      MailRecord record = DecodeMail(std::string_view(chunk).substr(at, kMailRecordSize));
      if (record.read_flag != 0 || readers.count(UpperCase(record.recipient.Get()))) continue;
      chunk[at + kMailReadFlagOffset] = 1;
      changed = true;
      ++freed;
    }
    // Under the lock nobody else writes the file, so the chunk goes back
    // whole: one write for all the slots it frees.
    if (changed) CheckIo(WriteAt(kMailFile, first * kMailRecordSize, chunk), kMailFile);
    if (whole < kMailChunkRecords) break;
  }
  return freed;
}

bool MailBelongsTo(const MailRecord& record, const std::string& virus_name) {
  return UpperCase(record.recipient.Get()) == PlainUpperName(virus_name);
}

int MailLineCount(const MailRecord& record) {
  for (int i = 0; i < kMailLines; ++i)
    if (record.text_lines[i].length == 0) return i;
  return kMailLines;
}

void SendMail(const std::string& recipient, const std::string& sender,
              const std::string& topic, const std::string& text) {
  MailRecord record = BlankMail();
  record.recipient.Set(StripCodes(recipient));
  record.sender.Set(StripCodes(sender));
  record.topic.Set(topic);
  record.text_lines[0].Set(text);
  StoreMail(record);
}

bool AnyVirusBears(const std::string& name) {
  std::string wanted = UpperCase(name);
  bool found = false;
  ScoreImage image;
  int present = 0;
  LoadScoreImage(image, &present);  // a missing file has no recipients
  for (int slot = 1; slot <= kPlayerSlots && slot < present; ++slot) {
    if (PlainVirusName(image[slot]) == wanted) found = true;
  }
  return found;
}

bool FindMailRecipient(const std::string& name) {
  bool found = AnyVirusBears(name);
  SendLineRaw("");
  return found;
}

void ShowMailHeader(const std::string& topic, const std::string& sender, int number,
                    int count) {
  // The frame is 58 columns inside; both rows are filled to that width.
  const std::string rule(58, '\xCD');
  ClearScreen();
  WritePipedLine(" |08\xC9" + rule + "\xBB");
  WritePipedLine(" |08\xBA |05Title|15: |13" + PadVisible(CallerText(topic), 30) +
                 std::string(20, ' ') + "|08\xBA");
  const std::string from = CallerText(sender);
  const size_t at = sender.rfind('@');
  if (at == std::string::npos || ShownLineWidths(from).front() <= 20) {
    WritePipedLine(" |08\xBA |05From|15: |13" + PadVisible(from, 20) + "   |05To|15: |13" +
                   PadVisible(ShownVirusName(player), 20) + "    |08\xBA");
  } else {
    // Mail from another board (NAME@BOARD) is told whole, on rows of its
    // own: the whole address when it fits the frame, else the name and
    // then the board.
    std::vector<std::string> parts = {from};
    if (ShownLineWidths(from).front() > 51)
      parts = {CallerText(sender.substr(0, at)), CallerText(sender.substr(at))};
    for (size_t i = 0; i < parts.size(); ++i)
      WritePipedLine(std::string(" |08\xBA ") + (i == 0 ? "|05From|15: " : "      ") + "|13" +
                     PadVisible(parts[i], 51) + "|08\xBA");
    WritePipedLine(" |08\xBA   |05To|15: |13" + PadVisible(ShownVirusName(player), 51) + "|08\xBA");
  }
  WritePipedLine(" |08\xC8" + rule + "\xBC");
  WritePipedLine("");
  // "msg N of M", then the rule to the frame's width (60 columns).
  std::string n = IntToStr(number), m = IntToStr(count);
  const int n_width = std::max(4, static_cast<int>(n.size()) + 1);
  int rule_width = std::max(1, 60 - 9 - n_width - static_cast<int>(m.size()));
  WritePipedLine(" |05msg |13" + PadVisible(n, n_width) + "|05of |13" + m + " |08" +
                 std::string(static_cast<size_t>(rule_width), '\xC4'));
  WritePipedLine("");
}

namespace {

// The keys after each message: R answers it; N and Q (not listed) go on
// with the next one.
struct MailKey {
  char key;
  const char* label;  // after "[K]"; nullptr: not listed
  void (*run)();
};
const MailKey kMailKeys[] = {
    {'R', "eply", ReplyMail},
    {'N', "ext Message", nullptr},
    {'Q', nullptr, nullptr},
};

}  // namespace

std::string MailKeysLine() {
  std::string line;
  for (const MailKey& entry : kMailKeys) {
    if (entry.label == nullptr) continue;
    if (!line.empty()) line += ' ';
    line += std::string("|15[|05") + entry.key + "|15]|07" + entry.label;
  }
  return line + "|15";
}

void ReadMail() {
  EnsureMailFile();
  const std::string reader = player.virus_name.Get();
  // One walk over the file; each message shown is read once more, under
  // the lock, when it is claimed.
  // The messages waiting, found in one walk before the first is shown, so
  // each header can say "msg N of M".
  std::vector<int64_t> waiting;
  MailWalk walk;
  for (int64_t slot = NextMailFor(walk, reader, 0); slot >= 0;
       slot = NextMailFor(walk, reader, slot + 1)) {
    waiting.push_back(slot);
  }
  int number = 0;
  for (int64_t slot : waiting) {
    if (!ClaimMail(slot, reader, shown_mail)) continue;
    ++number;
    ShowMailHeader(shown_mail.topic.Get(), shown_mail.sender.Get(), number,
                   static_cast<int>(waiting.size()));
    ShowMailText(shown_mail);
    WritePipedLine(MailKeysLine());
    WritePiped("|07E|08nd |07o|08f |07m|08essage |07c|08ommand|15: |13");
    const MailKey* entry = FindMenuEntry(kMailKeys, HotKey(MenuKeys(kMailKeys), true));
    if (entry != nullptr && entry->run != nullptr) entry->run();
  }
}

void WriteMail() {
  EnsureMailFile();
  BlankLines(1);
  WritePipedLine("|15Make sure you enter their WHOLE name (BuT CaSe DoEs NoT MaTtEr!)");
  WritePiped("|13Send mail to whom|15? |07");
  std::string name = LineInput(0, 40, TextCharacters(), "");
  if (name.empty()) return;
  MailRecord record = BlankMail();
  record.recipient.Set(UpperCase(name));
  bool local = FindMailRecipient(name);
  // A name with no virus here may be another board's virus: no topic is
  // asked for, since the mail that reaches that board carries none of ours.
  if (!local && GoesToAnotherBoard(name)) {
    if (TellWhyItCannotGo(name)) return;
    WritePipedLine("|13Mail to another board|15: |13it travels without a topic.");
    BlankLines(1);
    WritePipedLine("|15Enter your message now. You have |1315|15 lines.");
    EditMailText(record, 1);
    SendEditedToAnotherBoard(record, name);
    PressAnyKey();
    return;
  }
  if (!local) {
    BlankLines(1);
    WritePipedLine("|12User not found!");
    PressAnyKey();
    return;
  }
  WritePiped("|13Message Topic|15: |07");
  record.topic.Set(LineInput(0, 70, TextCharacters(), ""));
  BlankLines(1);
  WritePipedLine("|15Enter your message now. You have |1315|15 lines.");
  int stopped_on = EditMailText(record, 1);
  if (StoreEditedMail(record, stopped_on)) {
    BlankLines(1);
    WritePipedLine("|13Mail sent!");
  }
  PressAnyKey();
}

void ReplyMail() {
  const MailRecord answered = shown_mail;
  BlankLines(1);
  std::string to = answered.sender.Get();
  // The game's own senders take no answers.
  if (to.empty() || to == "Zelvina" || to == "Velko Marrendel") return;
  // A sender no virus here bears, such as "NAME@BOARD", is answered on its
  // own board; when that board cannot be reached the caller hears so before
  // writing a word.
  bool remote = !AnyVirusBears(to) && GoesToAnotherBoard(to);
  if (remote && TellWhyItCannotGo(to)) return;
  MailRecord reply = BlankMail();
  reply.topic = answered.topic;  // a reply keeps the topic it answers
  int lines = MailLineCount(answered);
  int quoted = 0;
  if (lines <= 12) {
    WritePiped("|13Quote Previous Message? |05");
    if (YesNo('Y')) {
      for (int i = 0; i < lines; ++i)
        reply.text_lines[i].Set("> " + PadVisible(answered.text_lines[i].Get(), 77));
      quoted = lines;
    }
  }
  reply.recipient.Set(UpperCase(to));
  WritePipedLine("|15Enter your message now. You have |13" + IntToStr(kMailLines - quoted) +
                 "|15 lines.");
  for (int i = 0; i < quoted; ++i)
    WritePipedLine("|07" + CallerText(reply.text_lines[i].Get()));
  int stopped_on = EditMailText(reply, quoted + 1);
  if (remote) {
    SendEditedToAnotherBoard(reply, to);
  } else if (StoreEditedMail(reply, stopped_on)) {
    BlankLines(1);
    WritePipedLine("|13Mail sent|15!");
  }
  PressAnyKey();
}
