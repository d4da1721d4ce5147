// zeldata league toss: the packets in the inbound applied exactly once.
//
//   1. every packet read and judged: a bad, unsigned or forged one, one
//      not for us or from no link, is set aside (never applied);
//   2. league.dat written once with everything the packets change: the
//      boards' sequences and rankings, the set-aside packets, the mails
//      for viruses here (pending), the mails to send on (journal) and how
//      many of each first packet's mails are delivered;
//   3. the journal merged into leagueq.dat;
//   4. the applied packets removed, the set-aside ones moved to bad/
//      (both folders flushed, so that a power cut keeps the move);
//   5. the pending mails stored into mail.dat in one walk of it, and
//      league.dat written again without them.
// A toss killed before 2 changes nothing; after it, the packets are
// applied already and a new toss drops them as not newer, and what it
// had not done of 3 and 5 is done by the next toss or export: journal
// mails are known by their source, pending mails by their bytes in
// mail.dat. A mail mail.dat has no room for stays pending for a later
// toss.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>

#include "door/door.h"
#include "league/exchange_steps.h"
#include "league/league_exchange.h"
#include "league/league_status.h"
#include "league/outbound.h"
#include "platform/files.h"
#include "records/names.h"
#include "records/score_file.h"

namespace {

constexpr char kBadDirectory[] = "bad";

struct Arrival {
  std::string name;
  LeaguePacket packet;
  const LeagueLink* link = nullptr;
};

// What became of one applied packet, told once its mails are stored.
struct Tally {
  std::string head;  // "packet 0000002a from Board B (2:100/2)"
  std::string ranking;
  std::vector<size_t> pending;  // its mails in state.pending, by index
  int bounced = 0, forwarded = 0;
  int again = 0;  // carried again, applied with another packet
  bool put_back = false;  // set aside once: that other packet was newer
};

struct Aside {
  std::string name, why;
  bool header = false;  // from and sequence below are known
  SetAsidePacket packet;
};

// The sender and sequence of a packet whose header can be read.
bool PeekHeader(std::string_view bytes, SetAsidePacket* packet) {
  if (bytes.size() < kPacketHeaderSize || bytes.substr(0, 4) != std::string_view(kPacketMagic, 4))
    return false;
  auto u16 = [&](size_t at) {
    return static_cast<uint16_t>(static_cast<uint8_t>(bytes[at]) |
                                 static_cast<uint8_t>(bytes[at + 1]) << 8);
  };
  packet->from = {u16(6), u16(8), u16(10)};
  packet->sequence = static_cast<uint32_t>(u16(18)) | static_cast<uint32_t>(u16(20)) << 16;
  return packet->sequence != 0;
}

// A packet moved from one folder into another is where the move put it
// after a power cut only once both folders are on disk: the one it
// entered first, so that a cut between the two flushes leaves it in both
// rather than in neither. Returns 0 or the error number.
int SyncMove(const std::string& from, const std::string& to) {
  int error = SyncDirectoryOf(to);
  return error != 0 ? error : SyncDirectoryOf(from);
}

void MoveAside(const std::string& inbound, const Aside& aside, std::vector<std::string>* report) {
  const std::string bad = JoinPath(inbound, kBadDirectory);
  std::error_code ec;
  std::filesystem::create_directories(bad, ec);
  std::string target = JoinPath(bad, aside.name);
  for (int n = 1; std::filesystem::exists(target, ec) && n < 1000; ++n)
    target = JoinPath(bad, aside.name + "." + std::to_string(n));
  // The reason is logged before the move: a toss killed between the two
  // leaves the packet in the inbound, set aside (and told) again next time,
  // never in bad/ with nothing said of why.
  LeagueNote(report, "toss: " + aside.name + " set aside in " + bad + ": " + aside.why +
                         " (zeldata league retry puts it back once mended)");
  std::filesystem::rename(JoinPath(inbound, aside.name), target, ec);
  if (ec) {
    // Left where it is, it is looked at again by the next toss.
    LeagueNote(report, "toss: " + aside.name + " cannot be moved to " + bad + ": " +
                           ec.message() + "; it stays in the inbound");
  } else if (int e = SyncMove(JoinPath(inbound, aside.name), target)) {
    LeagueNote(report, "toss: " + aside.name + " moved to " + bad +
                           ", but the folders cannot be flushed: " + IoErrorReason(e) +
                           "; a power cut may bring it back to the inbound");
  }
}

// Whether a board name is one another board (or this one) uses.
bool NameTaken(const LeagueConfig& config, const LeagueState& state, const FtnAddress& address,
               const std::string& name) {
  if (SameBoardName(name, config.board)) return true;
  for (const LeagueBoard& b : state.boards)
    if (!(b.address == address) && SameBoardName(b.name, name)) return true;
  for (const LeagueLink& l : config.links)
    if (!(l.address == address) && !l.name.empty() && SameBoardName(l.name, name)) return true;
  return false;
}

// A board's ranking and headlines replaced (it moves to the end: the
// boards stay in the order their news came).
void PutBoard(const LeagueConfig& config, LeagueState* state, LeagueBoard board,
              std::vector<std::string>* report) {
  state->boards.erase(std::remove_if(state->boards.begin(), state->boards.end(),
                                     [&](const LeagueBoard& b) { return b.address == board.address; }),
                      state->boards.end());
  // league.dat holds at most kMaxLeagueLinks boards. A board this one can
  // no longer reach is never heard from again, so when the file is full
  // the longest silent of those makes room.
  while (state->boards.size() >= kMaxLeagueLinks) {
    auto oldest = state->boards.end();
    for (auto it = state->boards.begin(); it != state->boards.end(); ++it)
      if (!RouteTo(config, *state, it->address) &&
          (oldest == state->boards.end() || it->heard_day < oldest->heard_day))
        oldest = it;
    if (oldest == state->boards.end()) break;
    LeagueNote(report, "toss: " + oldest->name + " (" + FtnAddressText(oldest->address) +
                           ") is dropped from league.dat to make room: no longer linked, and "
                           "the longest silent");
    state->boards.erase(oldest);
  }
  state->boards.push_back(std::move(board));
}

std::string RankingText(size_t viruses, size_t headlines) {
  return std::to_string(viruses) + " viruses, " + std::to_string(headlines) + " headlines";
}

// The sender's own section, and from a hub the boards it forwards.
std::string ApplyRankings(const LeagueConfig& config, const Arrival& a, LeagueState* state,
                          std::vector<std::string>* report) {
  const LeaguePacket& p = a.packet;
  PutBoard(config, state,
           {p.from, p.board, p.sequence, TodayNumber(), p.from, DayNumber(p.year, p.month, p.day),
            p.viruses, p.headlines},
           report);
  std::string text = RankingText(p.viruses.size(), p.headlines.size());
  if (p.forwarded.empty()) return text;
  if (!a.link->hub) {
    LeagueNote(report, "toss: the " + std::to_string(p.forwarded.size()) + " boards " + p.board +
                           " forwards are ignored: league.toml does not make it our hub");
    return text;
  }
  int taken = 0;
  for (const LeagueSection& s : p.forwarded) {
    // Our own, and boards we link with ourselves, we hear first hand.
    if (s.origin == config.address || FindLink(config, s.origin)) continue;
    LeagueBoard* known = FindBoard(*state, s.origin);
    if (known && s.sequence <= known->last_sequence) continue;
    if (!SequenceFitsDate(s.sequence, s.year, s.month, s.day)) {
      LeagueNote(report, "toss: " + s.board + " (" + FtnAddressText(s.origin) + ") forwarded by " +
                             p.board + " is refused: its sequence " + SequenceText(s.sequence) +
                             " is ahead of its date");
      continue;
    }
    if (NameTaken(config, *state, s.origin, s.board)) {
      LeagueNote(report, "toss: " + s.board + " (" + FtnAddressText(s.origin) + ") forwarded by " +
                             p.board + " is refused: its name belongs to another board");
      continue;
    }
    PutBoard(config, state,
             {s.origin, s.board, s.sequence, TodayNumber(), p.from,
              DayNumber(s.year, s.month, s.day), s.viruses, s.headlines},
             report);
    ++taken;
  }
  return text + ", " + std::to_string(taken) + " boards through the hub";
}

// A mail to send on (a bounce, or a hub's forwarding) into the journal;
// false when the queue has no room (told).
bool Journal(LeagueState* state, size_t queued, QueuedMail q, std::vector<std::string>* report) {
  if (queued + state->journal.size() >= kMaxQueueFileMails) {
    LeagueNote(report, "toss: the queue is full: the mail for " + q.mail.to_name +
                           " cannot be sent on and is lost");
    return false;
  }
  state->journal.push_back(std::move(q));
  return true;
}

// A caller's mail that cannot be delivered goes back to its board.
void Bounce(const LeagueConfig& config, const Arrival& a, const LeagueMail& mail,
            const MailSource& source, const std::string& reason, LeagueState* state,
            size_t queued, Tally* tally, std::vector<std::string>* report) {
  if (mail.kind != LeagueMailKind::kFromVirus) {
    LeagueNote(report, "toss: a notice from " + mail.origin_board + " for " + mail.to_name + " (" +
                           reason + ") is dropped");
    return;
  }
  QueuedMail q;
  const LeagueLink* back = RouteTo(config, *state, mail.origin);
  q.link = back ? back->address : a.packet.from;
  q.mail = ReturnNotice(mail, reason);
  q.mail.destination = mail.origin;
  q.source = source;
  if (Journal(state, queued, std::move(q), report)) ++tally->bounced;
}

// How many of the mails first carried in packet `first` of a board were
// delivered here.
uint16_t DeliveredCount(const LeagueState& state, const FtnAddress& from, uint32_t first) {
  for (const DeliveredGroup& g : state.delivered)
    if (g.from == from && g.first_packet == first) return g.count;
  return 0;
}

// Records that the first `count` of them are; the board's oldest first
// packet is forgotten past kMaxDeliveredGroups.
void NoteDelivered(LeagueState* state, const FtnAddress& from, uint32_t first, uint16_t count) {
  size_t kept = 0;
  auto oldest = state->delivered.end();
  for (auto it = state->delivered.begin(); it != state->delivered.end(); ++it) {
    if (!(it->from == from)) continue;
    if (it->first_packet == first) {
      it->count = std::max(it->count, count);
      return;
    }
    ++kept;
    if (oldest == state->delivered.end() || it->first_packet < oldest->first_packet) oldest = it;
  }
  if (kept >= kMaxDeliveredGroups) {
    if (oldest->first_packet > first) return;  // older than all it remembers
    state->delivered.erase(oldest);
  }
  state->delivered.push_back({from, first, count});
}

// applied_before: the newest packet from the sender applied before this
// one (0 for none, or when this one is older: a set-aside packet put back).
void ApplyMails(const LeagueConfig& config, const Arrival& a, const ScoreImage& image,
                uint32_t applied_before, LeagueState* state, size_t queued, Tally* tally,
                std::vector<std::string>* report) {
  const LeaguePacket& p = a.packet;
  std::map<uint32_t, uint16_t> carried;  // per first packet, its mails here so far
  for (size_t i = 0; i < p.mails.size(); ++i) {
    const LeagueMail& mail = p.mails[i];
    const MailSource source{p.from, p.sequence, static_cast<uint16_t>(i)};
    if (mail.first_packet != 0) {
      // Every packet since its first carried it: one of them was applied;
      // or a packet newer than this set-aside one carried it again.
      uint16_t place = carried[mail.first_packet]++;
      if (mail.first_packet <= applied_before ||
          place < DeliveredCount(*state, p.from, mail.first_packet)) {
        ++tally->again;
        continue;
      }
    }
    if (!(mail.destination == config.address)) {
      const LeagueLink* on = config.hub ? RouteTo(config, *state, mail.destination) : nullptr;
      if (!on) {
        Bounce(config, a, mail, source,
               "no board at " + FtnAddressText(mail.destination) + " is reached from " +
                   config.board + ".",
               state, queued, tally, report);
        continue;
      }
      QueuedMail q{on->address, 0, mail, source};
      q.mail.first_packet = 0;  // our own packets number it from here
      if (Journal(state, queued, std::move(q), report)) ++tally->forwarded;
      continue;
    }
    int slot = SlotOfVirusName(image, mail.to_name);
    if (slot == 0) {
      Bounce(config, a, mail, source, "no virus of that name plays on " + config.board + ".", state,
             queued, tally, report);
      continue;
    }
    if (state->pending.size() >= kMaxPendingMails) {
      Bounce(config, a, mail, source, "the mail of " + config.board + " is full.", state, queued,
             tally, report);
      continue;
    }
    std::string sender = mail.kind == LeagueMailKind::kNotice
                             ? std::string("Zelvina")
                             : mail.from_name + "@" + mail.origin_board;
    tally->pending.push_back(state->pending.size());
    state->pending.push_back({PlainVirusName(image[slot]), sender, mail.topic, mail.lines});
  }
  for (const auto& [first, count] : carried) NoteDelivered(state, p.from, first, count);
}

void RecordSetAside(LeagueState* state, const SetAsidePacket& packet) {
  if (std::find(state->set_aside.begin(), state->set_aside.end(), packet) != state->set_aside.end())
    return;
  if (state->set_aside.size() >= kMaxSetAside) state->set_aside.erase(state->set_aside.begin());
  state->set_aside.push_back(packet);
}

bool TakeSetAside(LeagueState* state, const SetAsidePacket& packet) {
  auto it = std::find(state->set_aside.begin(), state->set_aside.end(), packet);
  if (it == state->set_aside.end()) return false;
  state->set_aside.erase(it);
  return true;
}

}  // namespace

bool LeagueToss(const LeagueConfig& config, std::vector<std::string>* report) {
  FileLock lock(kLeagueStateFile);
  LeagueState state;
  std::vector<QueuedMail> queue;
  if (!LoadStateAndQueue("toss", &state, &queue, report)) return false;
  // Mails pending from an earlier toss may be in mail.dat already (that
  // toss was killed while storing them).
  const size_t maybe_stored = state.pending.size();
  bool changed = !state.journal.empty();

  bool readable = false;
  std::vector<std::string> names = FilesIn(config.inbound, &readable);
  if (!readable) LeagueNote(report, "toss: the inbound " + config.inbound + " cannot be read");
  std::vector<Arrival> arrivals;
  std::vector<Aside> asides;
  std::set<std::string> unsigned_links;
  const int32_t today = TodayNumber();
  for (const std::string& name : names) {
    if (!LooksLikePacketName(name)) continue;  // the mailer's other files
    const std::string path = JoinPath(config.inbound, name);
    std::string bytes;
    int64_t size = 0;
    if (!ReadFileHead(path, kMaxPacketBytes, bytes, &size)) {
      LeagueNote(report, "toss: cannot read " + path + ": " + IoErrorReason(errno));
      continue;
    }
    Aside aside{name, "", false, {}};
    aside.header = PeekHeader(bytes, &aside.packet);
    Arrival arrival{name, {}, nullptr};
    std::string error;
    const LeaguePacket& p = arrival.packet;
    if (size > static_cast<int64_t>(kMaxPacketBytes)) {
      aside.why = "larger than 2 MB";
    } else if (!DecodeLeaguePacket(bytes, &arrival.packet, &error)) {
      aside.why = error;
    } else if (!(p.to == config.address)) {
      aside.why = "addressed to " + FtnAddressText(p.to) + ", not to this board";
    } else if (!(arrival.link = FindLink(config, p.from))) {
      aside.why = "from " + FtnAddressText(p.from) + ", which is not a link";
    } else if (!arrival.link->secret.empty() && !p.signed_packet) {
      aside.why = "not signed, but the link " + FtnAddressText(p.from) + " has a secret";
    } else if (!arrival.link->secret.empty() && !PacketMacValid(bytes, arrival.link->secret)) {
      aside.why = "its signature does not verify under the secret of " + FtnAddressText(p.from) +
                  " (forged, or the secrets differ)";
    } else if (!SequenceFitsDate(p.sequence, p.year, p.month, p.day) ||
               DayNumber(p.year, p.month, p.day) > today + 1) {
      aside.why = "its sequence " + SequenceText(p.sequence) + " or its date is ahead of time";
    }
    if (!aside.why.empty()) {
      asides.push_back(std::move(aside));
      continue;
    }
    if (arrival.link->secret.empty()) unsigned_links.insert(FtnAddressText(p.from));
    arrivals.push_back(std::move(arrival));
  }
  for (const std::string& link : unsigned_links)
    LeagueNote(report, "toss: the link " + link +
                           " has no secret in league.toml: its packets are taken unauthenticated");

  // Oldest first, so a newer packet is never passed over for an older one
  // that came in the same session.
  std::stable_sort(arrivals.begin(), arrivals.end(), [](const Arrival& a, const Arrival& b) {
    return a.packet.sequence < b.packet.sequence;
  });
  ScoreImage image;
  LoadScoreImage(image);
  std::vector<std::string> done;  // inbound files to remove
  std::vector<Tally> tallies;
  for (const Arrival& a : arrivals) {
    const LeaguePacket& p = a.packet;
    LeagueBoard* known = FindBoard(state, p.from);
    const uint32_t applied_before =
        known && p.sequence > known->last_sequence ? known->last_sequence : 0;
    const bool was_set_aside = TakeSetAside(&state, {p.from, p.sequence});
    if (was_set_aside) changed = true;
    Tally tally;
    tally.head = "packet " + SequenceText(p.sequence) + " from " + p.board + " (" +
                 FtnAddressText(p.from) + ")";
    if (known && p.sequence <= known->last_sequence) {
      done.push_back(a.name);
      if (!was_set_aside) {
        LeagueNote(report, "toss: " + a.name + " dropped: packet " + SequenceText(p.sequence) +
                               " from " + FtnAddressText(p.from) + " is not newer than " +
                               SequenceText(known->last_sequence) + " (applied already)");
        continue;
      }
      // Set aside once and put back: never applied, so its mails are
      // delivered now but for those a newer packet carried again; its
      // ranking is older than the one we have.
      tally.ranking = "set aside before, its ranking older than the one here";
      tally.put_back = true;
    } else if (NameTaken(config, state, p.from, p.board)) {
      Aside aside{a.name, "board name \"" + p.board + "\" belongs to another board", true,
                  {p.from, p.sequence}};
      asides.push_back(std::move(aside));
      continue;
    } else {
      tally.ranking = ApplyRankings(config, a, &state, report);
      done.push_back(a.name);
    }
    ApplyMails(config, a, image, applied_before, &state, queue.size(), &tally, report);
    tallies.push_back(std::move(tally));
    changed = true;
  }
  for (const Aside& aside : asides)
    if (aside.header) {
      RecordSetAside(&state, aside.packet);
      changed = true;
    }

  // Step 2: league.dat, then 3: the journal into leagueq.dat.
  if (changed) SaveLeagueState(state);
  if (!state.journal.empty()) {
    MergeJournal(&state, &queue);
    SaveLeagueQueue(queue);
  }
  // Step 4: the packets out of the inbound.
  for (const Aside& aside : asides) MoveAside(config.inbound, aside, report);
  for (const std::string& name : done) std::remove(JoinPath(config.inbound, name).c_str());
  // Step 5: the mails into mail.dat.
  std::vector<bool> stored;
  if (!state.pending.empty()) stored = DeliverPending(&state, maybe_stored, report);
  if (changed || !stored.empty()) SaveLeagueState(state);
  for (const Tally& t : tallies) {
    int delivered = 0, waiting = 0;
    for (size_t i : t.pending) (i < stored.size() && stored[i] ? delivered : waiting)++;
    std::string line = "toss: " + t.head + ": " + t.ranking + ", " + std::to_string(delivered) +
                       " mails delivered";
    if (waiting > 0) line += ", " + std::to_string(waiting) + " waiting for room in mail.dat";
    line += ", " + std::to_string(t.bounced) + " bounced";
    if (t.forwarded > 0) line += ", " + std::to_string(t.forwarded) + " sent on";
    if (t.again > 0)
      line += ", " + std::to_string(t.again) + " carried again (delivered with " +
              (t.put_back ? "another" : "an earlier") + " packet)";
    LeagueNote(report, line);
  }
  if (changed) UpdateLeagueBulletins();
  return readable;
}

int LeagueRetry(const LeagueConfig& config, std::vector<std::string>* report) {
  const std::string bad = JoinPath(config.inbound, kBadDirectory);
  int moved = 0;
  for (const std::string& name : FilesIn(bad)) {
    // A second copy of a name was kept as NAME.1, NAME.2...: the packet
    // name is what stands before that.
    std::string target = name;
    while (!target.empty() && !LooksLikePacketName(target)) {
      size_t dot = target.rfind('.');
      if (dot == std::string::npos) break;
      target.resize(dot);
    }
    if (!LooksLikePacketName(target)) continue;
    std::error_code ec;
    std::string to = JoinPath(config.inbound, target);
    if (std::filesystem::exists(to, ec)) continue;  // that one is back already
    std::filesystem::rename(JoinPath(bad, name), to, ec);
    if (ec) {
      LeagueNote(report, "retry: cannot move " + name + " back: " + ec.message());
      continue;
    }
    if (int e = SyncMove(JoinPath(bad, name), to))
      LeagueNote(report, "retry: " + name + " put back, but the folders cannot be flushed: " +
                             IoErrorReason(e) + "; a power cut may leave it in " + bad);
    ++moved;
  }
  LeagueNote(report, "retry: " + std::to_string(moved) +
                         " set-aside packets put back for the next toss");
  return moved;
}
