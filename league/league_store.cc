/*
 * Turns the league state and the mail queue into bytes and back, and answers the questions asked
 * of a loaded state: which board has an address, which link reaches a board, and whether a board
 * has been silent too long. Loads go through LoadFile, which checks the size before handing the
 * bytes to a strict decoder; saves encode the whole structure and replace the file. Nothing here
 * takes the lock, so a caller that loads, changes and saves must hold it throughout.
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
constexpr uint16_t kStoreVersion = 1;

// Writes four magic bytes without the terminating zero, then the version: the 6 bytes that open
// both size bounds in the header.
void Begin(ByteWriter& w, const char* magic) {
  w.bytes.append(magic, 4);
  w.U16(kStoreVersion);
}

bool Begins(ByteReader& r, const char* magic) {
  // The length is tested first, so a file shorter than the magic is refused before it is compared.
  if (!r.Has(4) || r.bytes.substr(0, 4) != std::string_view(magic, 4)) return false;
  r.at = 4;
  return r.U16() == kStoreVersion;
}

// Shared by both files. On false *out keeps its old value, because the decoders assign it only
// after everything has been read.
template <typename T>
bool LoadFile(const char* name, size_t most, T* out, bool (*decode)(std::string_view, T*),
              std::string* error) {
  std::string bytes;
  int64_t size = 0;
  if (!ReadFileHead(name, most, bytes, &size)) {
    // errno has to be looked at before any other call can change it.
    if (errno == ENOENT) {
      *out = T{};
      return true;
    }
    if (error) *error = std::string(name) + " cannot be read: " + std::strerror(errno);
    return false;
  }
  // The size test comes first, so the cut-off head of an oversized file never reaches the decoder.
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

void SaveFile(const char* name, const std::string& bytes) {
  if (int e = ReplaceFile(name, bytes)) FatalIoError(e, name);
}

}  // namespace

// The order and width of the fields must match DecodeLeagueState and the byte bounds in the
// header; a changed layout needs a new kStoreVersion, or old files would be misread.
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
    w.U16(static_cast<uint16_t>(b.viruses.size()));
    for (const LeagueVirus& v : b.viruses) PutLeagueVirus(w, v);
    w.U16(static_cast<uint16_t>(b.headlines.size()));
    for (const std::string& line : b.headlines) w.Text(line);
  }
  return w.bytes;
}

bool DecodeLeagueState(std::string_view bytes, LeagueState* out) {
  ByteReader r(bytes);
  if (!Begins(r, kStateMagic)) return false;
  LeagueState state;
  state.last_sequence_sent = r.U32();
  size_t boards = r.Count(kMaxLeagueLinks);
  // r.ok is tested at each step, so the first bad field ends the loops instead of running them
  // through the remaining count.
  for (size_t i = 0; r.ok && i < boards; ++i) {
    LeagueBoard b;
    b.address = GetFtnAddress(r);
    b.name = r.Text(kMaxBoardNameLength);
    b.last_sequence = r.U32();
    b.heard_day = r.I32();
    size_t viruses = r.Count(kMaxPacketViruses);
    for (size_t k = 0; r.ok && k < viruses; ++k) {
      LeagueVirus v;
      // A nonzero result means the virus was refused; it is folded into r.ok so that the one test
      // at the end catches it.
      if (GetLeagueVirus(r, &v)) r.ok = false;
      v.board = b.name;
      b.viruses.push_back(v);
    }
    size_t headlines = r.Count(kMaxPacketHeadlines);
    for (size_t k = 0; r.ok && k < headlines; ++k) b.headlines.push_back(r.Text(kMaxHeadlineLength));
    state.boards.push_back(std::move(b));
  }
  // Bytes left over count as damage, as they show that the counts and the content disagree.
  if (!r.ok || !r.AtEnd()) return false;
  *out = std::move(state);
  return true;
}

std::string EncodeLeagueQueue(const std::vector<QueuedMail>& queue) {
  ByteWriter w;
  Begin(w, kQueueMagic);
  w.U16(static_cast<uint16_t>(queue.size()));
  for (const QueuedMail& q : queue) {
    PutFtnAddress(w, q.link);
    w.U32(q.in_packet);
    PutLeagueMail(w, q.mail);
  }
  return w.bytes;
}

bool DecodeLeagueQueue(std::string_view bytes, std::vector<QueuedMail>* out) {
  ByteReader r(bytes);
  if (!Begins(r, kQueueMagic)) return false;
  std::vector<QueuedMail> queue;
  size_t count = r.Count(kMaxQueuedMails);
  for (size_t i = 0; r.ok && i < count; ++i) {
    QueuedMail q;
    q.link = GetFtnAddress(r);
    q.in_packet = r.U32();
    if (GetLeagueMail(r, &q.mail)) r.ok = false;
    queue.push_back(std::move(q));
  }
  if (!r.ok || !r.AtEnd()) return false;
  *out = std::move(queue);
  return true;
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

// January and February count as months of the year before, which puts the leap day at the year's
// end. For 1970-01-01 the year becomes 1969, era 4, yoe 369, doy 306 and doe 135080; 584388 +
// 135080 - 719468 gives 0.
int32_t DayNumber(int year, int month, int day) {
  // Days from civil (proleptic Gregorian), counted from 1970-01-01.
  year -= month <= 2;
  // Division truncates toward zero, so negative years are shifted first to round down.
  const int era = (year >= 0 ? year : year - 399) / 400;
  const int yoe = year - era * 400;
  const int doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

int32_t TodayNumber() {
  LocalTime now = NowLocal();
  return DayNumber(now.year, now.month, now.day);
}

bool BoardSilent(const LeagueBoard& board, int32_t today) {
  // A board heard on day 100 still counts on day 115 and is silent from day 116.
  return today - board.heard_day > kSilentBoardDays;
}

// The pointer leads into state.boards and is no longer valid once that vector grows or is
// replaced.
LeagueBoard* FindBoard(LeagueState& state, const FtnAddress& address) {
  for (LeagueBoard& b : state.boards)
    if (b.address == address) return &b;
  return nullptr;
}

const LeagueLink* LinkForBoard(const LeagueConfig& config, LeagueState& state,
                               std::string_view board) {
  const LeagueLink* link = nullptr;
  // The loop runs to its end, so when two links match, the later one in config.links is returned.
  for (const LeagueLink& l : config.links) {
    const LeagueBoard* heard = FindBoard(state, l.address);
    // The test for an empty name keeps a link that was given none from matching an empty board
    // name.
    if ((!l.name.empty() && SameBoardName(l.name, board)) ||
        (heard && SameBoardName(heard->name, board)))
      link = &l;
  }
  return link;
}
