/*
 * Turns the league state and the mail queue into file bytes and back, and answers questions about
 * dates, boards and routes from them. Loading goes through LoadFile, which bounds the size and
 * hands the bytes to a strict decoder; saving encodes everything in the newest version and
 * replaces the whole file. The journal links the two files: a toss saves it inside the state, and
 * MergeJournal then moves it into the queue. Each encoder and its decoder must keep the same field
 * order, and the size bounds in the header must follow both.
 */
#include "league/league_store.h"

#include <cerrno>
#include <cstring>

#include "league/byte_stream.h"
#include "platform/clock.h"
#include "platform/files.h"

namespace {

constexpr char kStateMagic[] = "ZLVS";
constexpr char kQueueMagic[] = "ZLVQ";

// The four letters go in without their terminator, so with the version the heading is 6 bytes, the
// 6 that the size bounds begin with.
void Begin(ByteWriter& w, const char* magic) {
  w.bytes.append(magic, 4);
  w.U16(kLeagueStoreVersion);
}

// The file's version, or 0 when it is not one of these files.
uint16_t Begins(ByteReader& r, const char* magic) {
  // Versions 1 to kLeagueStoreVersion pass. A file from a newer version is refused rather than
  // read with the wrong layout.
  if (!r.Has(4) || r.bytes.substr(0, 4) != std::string_view(magic, 4)) return 0;
  r.at = 4;
  uint16_t version = r.U16();
  return version >= 1 && version <= kLeagueStoreVersion ? version : 0;
}

// Shared by the queue file and the journal in league.dat, so a change to these fields changes both
// formats and needs a new version.
void PutQueuedMail(ByteWriter& w, const QueuedMail& q) {
  PutFtnAddress(w, q.link);
  w.U32(q.in_packet);
  PutFtnAddress(w, q.mail.origin);
  w.Text(q.mail.origin_board);
  PutFtnAddress(w, q.mail.destination);
  PutFtnAddress(w, q.source.link);
  w.U32(q.source.sequence);
  w.U16(q.source.index);
  w.U32(q.mail.first_packet);
  PutLeagueMail(w, q.mail);
}

// Fields newer than the file's version are not read and keep what the caller's fresh QueuedMail
// holds. A version 1 mail therefore has source sequence 0, which MergeJournal takes as having no
// source to compare. Failure stays in r.ok, which is why the decoders can ignore the result and
// test the reader at the end.
bool GetQueuedMail(ByteReader& r, uint16_t version, QueuedMail* q) {
  q->link = GetFtnAddress(r);
  q->in_packet = r.U32();
  if (version >= 2) {
    q->mail.origin = GetFtnAddress(r);
    q->mail.origin_board = r.Text(kMaxBoardNameLength);
    q->mail.destination = GetFtnAddress(r);
    q->source.link = GetFtnAddress(r);
    q->source.sequence = r.U32();
    q->source.index = r.U16();
  }
  if (version >= 3) q->mail.first_packet = r.U32();
  if (GetLeagueMail(r, &q->mail)) r.ok = false;
  return r.ok;
}

// On failure *out keeps its old value, since the decoders assign only after a complete read. The
// error pointer may be null.
template <typename T>
bool LoadFile(const char* name, size_t most, T* out, bool (*decode)(std::string_view, T*),
              std::string* error) {
  std::string bytes;
  int64_t size = 0;
  if (!ReadFileHead(name, most, bytes, &size)) {
    // Only a file that does not exist counts as a fresh start. Any other read error must fail, or
    // the next save would replace a league state that was merely unreadable for a moment.
    if (errno == ENOENT) {
      *out = T{};
      return true;
    }
    if (error) *error = std::string(name) + " cannot be read: " + IoErrorReason(errno);
    return false;
  }
  // The size is that of the whole file, although at most `most` bytes were read, so an oversized
  // file is refused before its cut-off head is decoded.
  if (size > static_cast<int64_t>(most) || !decode(bytes, out)) {
    if (error) {
      *error = std::string(name) + " is damaged";
      if (size > static_cast<int64_t>(most))
        *error += ": " + std::to_string(size) + " bytes, more than the " + std::to_string(most) +
                  " it can hold";
      *error += " (move it away to begin the league state afresh)";
    }
    return false;
  }
  return true;
}

// Callers get no result to check: ReplaceFile's nonzero error number goes straight to
// FatalIoError.
void SaveFile(const char* name, const std::string& bytes) {
  if (int e = ReplaceFile(name, bytes)) FatalIoError(e, name);
}

}  // namespace

// Counts are narrowed without a check here. Whoever fills the state must keep each list within the
// bound the decoder applies, or the saved file will be refused as damaged at the next load.
std::string EncodeLeagueState(const LeagueState& state) {
  ByteWriter w;
  Begin(w, kStateMagic);
  w.U32(state.last_sequence_sent);
  w.U16(static_cast<uint16_t>(state.boards.size()));
  for (const LeagueBoard& b : state.boards) {
    PutFtnAddress(w, b.address);
    w.Text(b.name);
    w.U32(b.last_sequence);
    w.I32(b.heard_day);
    PutFtnAddress(w, b.via);
    w.I32(b.sent_day);
    w.U16(static_cast<uint16_t>(b.viruses.size()));
    for (const LeagueVirus& v : b.viruses) PutLeagueVirus(w, v);
    w.U16(static_cast<uint16_t>(b.headlines.size()));
    for (const std::string& line : b.headlines) w.Text(line);
  }
  w.U16(static_cast<uint16_t>(state.set_aside.size()));
  for (const SetAsidePacket& s : state.set_aside) {
    PutFtnAddress(w, s.from);
    w.U32(s.sequence);
  }
  w.U16(static_cast<uint16_t>(state.pending.size()));
  for (const PendingMail& m : state.pending) {
    w.Text(m.recipient);
    w.Text(m.sender);
    w.Text(m.topic);
    w.U8(static_cast<uint8_t>(m.lines.size()));
    for (const std::string& line : m.lines) w.Text(line);
  }
  w.U16(static_cast<uint16_t>(state.journal.size()));
  for (const QueuedMail& q : state.journal) PutQueuedMail(w, q);
  w.U16(static_cast<uint16_t>(state.delivered.size()));
  for (const DeliveredGroup& g : state.delivered) {
    PutFtnAddress(w, g.from);
    w.U32(g.first_packet);
    w.U16(g.count);
  }
  return w.bytes;
}

// Everything is read into a local state, and each loop stops once the reader fails, so damaged
// bytes can neither run a loop on nor leave a half-filled result.
bool DecodeLeagueState(std::string_view bytes, LeagueState* out) {
  ByteReader r(bytes);
  uint16_t version = Begins(r, kStateMagic);
  if (version == 0) return false;
  LeagueState state;
  state.last_sequence_sent = r.U32();
  size_t boards = r.Count(kMaxLeagueLinks);
  for (size_t i = 0; r.ok && i < boards; ++i) {
    LeagueBoard b;
    b.address = GetFtnAddress(r);
    b.name = r.Text(kMaxBoardNameLength);
    b.last_sequence = r.U32();
    b.heard_day = r.I32();
    // Version 1 has neither field: the board then counts as heard directly, with its packet dated
    // the day it arrived.
    b.via = b.address;
    b.sent_day = b.heard_day;
    if (version >= 2) {
      b.via = GetFtnAddress(r);
      b.sent_day = r.I32();
    }
    size_t viruses = r.Count(kMaxPacketViruses);
    for (size_t k = 0; r.ok && k < viruses; ++k) {
      LeagueVirus v;
      if (GetLeagueVirus(r, &v)) r.ok = false;
      // The board's name is not stored with each virus, so it is filled in from the board, whose
      // name must be read first.
      v.board = b.name;
      b.viruses.push_back(v);
    }
    size_t headlines = r.Count(kMaxPacketHeadlines);
    for (size_t k = 0; r.ok && k < headlines; ++k) b.headlines.push_back(r.Text(kMaxHeadlineLength));
    state.boards.push_back(std::move(b));
  }
  if (version >= 2) {
    size_t set_aside = r.Count(kMaxSetAside);
    for (size_t i = 0; r.ok && i < set_aside; ++i) {
      SetAsidePacket s;
      s.from = GetFtnAddress(r);
      s.sequence = r.U32();
      state.set_aside.push_back(s);
    }
    size_t pending = r.Count(kMaxPendingMails);
    for (size_t i = 0; r.ok && i < pending; ++i) {
      PendingMail m;
      m.recipient = r.Text(255);
      m.sender = r.Text(255);
      m.topic = r.Text(255);
      size_t lines = r.U8();
      // A single byte can say 255 lines, so the bound is checked by hand before the loop.
      if (lines > kMaxMailLines) r.ok = false;
      for (size_t k = 0; r.ok && k < lines; ++k) m.lines.push_back(r.Text(255));
      state.pending.push_back(std::move(m));
    }
    size_t journal = r.Count(kMaxQueueFileMails);
    for (size_t i = 0; r.ok && i < journal; ++i) {
      QueuedMail q;
      GetQueuedMail(r, version, &q);
      state.journal.push_back(std::move(q));
    }
  }
  if (version >= 4) {
    size_t delivered = r.Count(kMaxLeagueLinks * kMaxDeliveredGroups);
    for (size_t i = 0; r.ok && i < delivered; ++i) {
      DeliveredGroup g;
      g.from = GetFtnAddress(r);
      g.first_packet = r.U32();
      g.count = r.U16();
      state.delivered.push_back(g);
    }
  }
  // Bytes left over mean the layout was misread or the file damaged, even when every field was
  // readable.
  if (!r.ok || !r.AtEnd()) return false;
  *out = std::move(state);
  return true;
}

std::string EncodeLeagueQueue(const std::vector<QueuedMail>& queue) {
  ByteWriter w;
  Begin(w, kQueueMagic);
  w.U16(static_cast<uint16_t>(queue.size()));
  for (const QueuedMail& q : queue) PutQueuedMail(w, q);
  return w.bytes;
}

bool DecodeLeagueQueue(std::string_view bytes, std::vector<QueuedMail>* out) {
  ByteReader r(bytes);
  uint16_t version = Begins(r, kQueueMagic);
  if (version == 0) return false;
  std::vector<QueuedMail> queue;
  size_t count = r.Count(kMaxQueueFileMails);
  for (size_t i = 0; r.ok && i < count; ++i) {
    QueuedMail q;
    GetQueuedMail(r, version, &q);
    queue.push_back(std::move(q));
  }
  if (!r.ok || !r.AtEnd()) return false;
  *out = std::move(queue);
  return true;
}

// A toss killed after the queue was saved but before league.dat was saved without the journal
// leaves the same mails in both. The next merge finds their sources in the queue and skips them.
// Two mails from one packet differ in index, so both are kept. Neither file is written here; the
// queue has to be saved before the emptied journal is.
bool MergeJournal(LeagueState* state, std::vector<QueuedMail>* queue) {
  bool changed = false;
  for (QueuedMail& q : state->journal) {
    bool held = false;
    for (const QueuedMail& k : *queue)
      if (k.source == q.source && k.source.sequence != 0) held = true;
    if (held) continue;
    queue->push_back(std::move(q));
    changed = true;
  }
  state->journal.clear();
  return changed;
}

bool LoadLeagueState(LeagueState* state, std::string* error) {
  return LoadFile(kLeagueStateFile, kMaxLeagueStateBytes, state, DecodeLeagueState, error);
}

bool LoadLeagueQueue(std::vector<QueuedMail>* queue, std::string* error) {
  return LoadFile(kLeagueQueueFile, kMaxLeagueQueueBytes, queue, DecodeLeagueQueue, error);
}

void SaveLeagueState(const LeagueState& state) { SaveFile(kLeagueStateFile, EncodeLeagueState(state)); }

void SaveLeagueQueue(const std::vector<QueuedMail>& queue) {
  SaveFile(kLeagueQueueFile, EncodeLeagueQueue(queue));
}

// Years are counted from March, so a leap day falls at the end of its year. For 2024-02-29 the
// year becomes 2023, giving era 5, yoe 23, doy 365 and doe 8765: 5 * 146097 + 8765 - 719468 =
// 19782. The next day, 2024-03-01, gives yoe 24, doy 0 and 19783.
int32_t DayNumber(int year, int month, int day) {
  // Days from civil (proleptic Gregorian), counted from 1970-01-01.
  year -= month <= 2;
  // Division truncates towards zero, so negative years are shifted first to land in the era below.
  const int era = (year >= 0 ? year : year - 399) / 400;
  const int yoe = year - era * 400;
  // (153 * m + 2) / 5 gives the days before month m counted from March: 0, 31, 61, 92 and so on.
  const int doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

// Day 19782 becomes 739250 after the shift: era 5, doe 8765, yoe 23, doy 365, mp 11, so day 29 of
// month 2, and the year moves up to 2024. The year must fit in 16 unsigned bits.
void DateOfDayNumber(int32_t n, uint16_t* year, uint8_t* month, uint8_t* day) {
  // Civil from days (proleptic Gregorian), the inverse of DayNumber.
  n += 719468;
  const int era = (n >= 0 ? n : n - 146096) / 146097;
  const int doe = n - era * 146097;
  // Leap days are taken out before dividing by 365. Day 1460 is the leap day closing the fourth
  // year: 1460 / 365 would give 4, while (1460 - 1) / 365 gives 3.
  const int yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int mp = (5 * doy + 2) / 153;
  const int d = doy - (153 * mp + 2) / 5 + 1;
  const int m = mp < 10 ? mp + 3 : mp - 9;
  *year = static_cast<uint16_t>(yoe + era * 400 + (m <= 2));
  *month = static_cast<uint8_t>(m);
  *day = static_cast<uint8_t>(d);
}

int32_t TodayNumber() {
  LocalTime now = NowLocal();
  return DayNumber(now.year, now.month, now.day);
}

// With a limit of 15, a board last heard 15 days ago still counts and one at 16 days is silent.
bool BoardSilent(const LeagueBoard& board, int32_t today) {
  return today - board.heard_day > kSilentBoardDays;
}

// The pointer leads into state.boards and must not be used after boards are added or erased.
LeagueBoard* FindBoard(LeagueState& state, const FtnAddress& address) {
  for (LeagueBoard& b : state.boards)
    if (b.address == address) return &b;
  return nullptr;
}

// A direct link wins over any hub. Otherwise the link the board was heard through must still be
// configured and still be a hub, so a former link, which was heard through itself, has no route.
const LeagueLink* RouteTo(const LeagueConfig& config, LeagueState& state,
                          const FtnAddress& destination) {
  if (const LeagueLink* direct = FindLink(config, destination)) return direct;
  if (const LeagueBoard* heard = FindBoard(state, destination))
    if (const LeagueLink* via = FindLink(config, heard->via); via && via->hub) return via;
  return nullptr;
}

// Links are tried first, so a name given in the configuration works before that board has sent
// anything. On false, destination and link are left as they were.
bool RouteToBoard(const LeagueConfig& config, LeagueState& state, std::string_view board,
                  FtnAddress* destination, const LeagueLink** link) {
  if (const LeagueLink* direct = LinkForBoard(config, state, board)) {
    *destination = direct->address;
    *link = direct;
    return true;
  }
  // A board of that name without a route does not end the search, since a later one of the same
  // name may be reachable.
  for (LeagueBoard& b : state.boards) {
    if (!SameBoardName(b.name, board)) continue;
    if (const LeagueLink* via = RouteTo(config, state, b.address)) {
      *destination = b.address;
      *link = via;
      return true;
    }
  }
  return false;
}

// The loop runs through all links, so when several match, the last one configured is returned. The
// pointer leads into config.links and lasts only as long as that list is unchanged.
const LeagueLink* LinkForBoard(const LeagueConfig& config, LeagueState& state,
                               std::string_view board) {
  const LeagueLink* link = nullptr;
  for (const LeagueLink& l : config.links) {
    const LeagueBoard* heard = FindBoard(state, l.address);
    if ((!l.name.empty() && SameBoardName(l.name, board)) ||
        (heard && SameBoardName(heard->name, board)))
      link = &l;
  }
  return link;
}
