// zeldata league export: one packet per link, crash-safe at every step.
//
// The order keeps every mail in a packet or in the queue, and every
// sequence number used once, whatever step a kill stops at:
//   1. each link's .bsy claimed (a stale one removed), its flow file read
//      and our packets still waiting there listed;
//   2. each link's new packet written (not yet named by its flow file);
//   3. leagueq.dat, then league.dat, each written once for the whole run;
//   4. each flow file names the new packet; the old ones go; .bsy freed.
// A run killed before 3 leaves packets no flow file names: the next run
// finds them among the waiting ones, numbers its own above them and
// removes them. A mail leaves the queue only once the packet it waits in
// has left the outbound (the mailer sent it).
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>

#include "door/sysop_log.h"
#include "league/exchange_steps.h"
#include "league/league_exchange.h"
#include "league/league_status.h"
#include "league/outbound.h"
#include "platform/clock.h"
#include "platform/files.h"

namespace {

// One link's share of the run between its steps.
struct LinkWork {
  const LeagueLink* link = nullptr;
  std::string directory, busy, flow, flow_text, packet_path;
  std::vector<std::string> waiting_paths;
  std::vector<uint32_t> waiting;
  std::vector<QueuedMail> queue_after;  // the queue as this link's packet leaves it
  LeaguePacket packet;
  int sent = 0;
};

// The mails for one link that go in its next packet: those of a packet
// the mailer has sent (its file left the outbound) leave the queue; the
// others, oldest first, up to the packet's bound, are marked with the new
// sequence; any beyond wait for a later packet.
std::vector<LeagueMail> TakeMailsFor(std::vector<QueuedMail>& queue, const FtnAddress& link,
                                     const std::vector<uint32_t>& waiting, uint32_t sequence,
                                     int* sent) {
  std::vector<LeagueMail> mails;
  std::vector<QueuedMail> kept;
  for (QueuedMail& q : queue) {
    if (!(q.link == link)) {
      kept.push_back(std::move(q));
      continue;
    }
    bool still_waiting = std::find(waiting.begin(), waiting.end(), q.in_packet) != waiting.end();
    if (q.in_packet != 0 && !still_waiting) {
      ++*sent;
      continue;
    }
    q.in_packet = 0;
    if (mails.size() < kMaxPacketMails) {
      q.in_packet = sequence;
      if (q.mail.first_packet == 0) q.mail.first_packet = sequence;
      mails.push_back(q.mail);
    } else {
      // In no packet now: a receiver that had one that carried it must
      // not take it for delivered when it comes in a later one.
      q.mail.first_packet = 0;
    }
    kept.push_back(std::move(q));
  }
  queue = std::move(kept);
  return mails;
}

// Our packets in an outbound listing for one link: names and sequences.
void WaitingFor(const LeagueConfig& config, const FtnAddress& link, const std::string& directory,
                const std::vector<std::string>& names, std::vector<std::string>* paths,
                std::vector<uint32_t>* sequences) {
  const std::string prefix = PacketFilePrefix(config.address, link);
  for (const std::string& name : names)
    if (std::optional<uint32_t> seq = PacketNameSequence(name, prefix)) {
      sequences->push_back(*seq);
      paths->push_back(AbsolutePath(JoinPath(directory, name)));
    }
}

// Claims the link's .bsy (removing a stale one) and reads its flow file.
// False when the link is left for now: busy, or a fault (*failed).
bool BeginLink(const LeagueConfig& config, const LeagueLink& link, LinkWork* work, bool* failed,
               std::vector<std::string>* report) {
  const std::string link_text = FtnAddressText(link.address);
  work->link = &link;
  work->directory = OutboundFor(config, link.address);
  work->busy = JoinPath(work->directory, BusyFileName(link.address));
  std::string removed;
  if (int e = ClaimBusyRemovingStale(work->busy, config.busy_age, &removed)) {
    if (e == EEXIST) {
      LeagueNote(report, "export to " + link_text + ": the link is busy (" + work->busy +
                             " exists); its packet stays as it is");
    } else {
      LeagueNote(report, "export to " + link_text + ": cannot write in the outbound " +
                             work->directory + ": " + std::strerror(e) + "; nothing sent");
      *failed = true;
    }
    return false;
  }
  if (!removed.empty())
    LeagueNote(report, "export to " + link_text + ": removed a stale " + work->busy + " (" +
                           removed + ")");
  const std::string call = JoinPath(work->directory, CallFileName(link.address));
  if (std::string why = RemoveStaleCall(call, config.busy_age); !why.empty())
    LeagueNote(report, "export to " + link_text + ": removed a stale " + call + " (" + why + ")");
  // The flow file is read now, while nothing is changed yet: a damaged one
  // stops this link's export before a packet is made.
  work->flow = JoinPath(work->directory, FlowFileName(link.address));
  int64_t flow_size = 0;
  if (!ReadFileHead(work->flow, kMaxFlowFileBytes, work->flow_text, &flow_size)) {
    work->flow_text.clear();  // a missing flow file is begun
    flow_size = 0;
  }
  if (flow_size > static_cast<int64_t>(kMaxFlowFileBytes)) {
    LeagueNote(report, "export to " + link_text + ": " + work->flow + " is damaged: " +
                           std::to_string(flow_size) + " bytes, more than the " +
                           std::to_string(kMaxFlowFileBytes) +
                           " a flow file may hold; nothing sent or written (move it away)");
    FreeBusy(work->busy);
    *failed = true;
    return false;
  }
  return true;
}

// The mails queued for links league.toml no longer lists go back to their
// senders with a notice, once our packets still waiting for such a link
// are out of its outbound (so none of them can be sent after all).
bool ReturnMailsOfRemovedLinks(const LeagueConfig& config, LeagueState& state,
                               std::vector<QueuedMail>& queue, std::vector<std::string>* report) {
  std::vector<FtnAddress> gone;
  for (const QueuedMail& q : queue)
    if (!FindLink(config, q.link) && std::find(gone.begin(), gone.end(), q.link) == gone.end())
      gone.push_back(q.link);
  bool changed = false;
  for (const FtnAddress& address : gone) {
    const std::string directory = OutboundFor(config, address);
    const std::string busy = JoinPath(directory, BusyFileName(address));
    const std::string flow = JoinPath(directory, FlowFileName(address));
    std::vector<std::string> paths;
    std::vector<uint32_t> sequences;
    WaitingFor(config, address, directory, FilesIn(directory), &paths, &sequences);
    if (!paths.empty()) {
      if (ClaimBusyRemovingStale(busy, config.busy_age, nullptr) != 0) continue;  // next run
      std::string flow_text;
      if (ReadFileHead(flow, kMaxFlowFileBytes, flow_text))
        ReplaceFile(flow, ReplaceFlowLines(flow_text, paths, ""));
      for (const std::string& path : paths) std::remove(path.c_str());
      FreeBusy(busy);
    }
    const std::string board = BoardNameAt(config, state, address);
    std::vector<QueuedMail> kept;
    for (QueuedMail& q : queue) {
      if (!(q.link == address)) {
        kept.push_back(std::move(q));
        continue;
      }
      changed = true;
      const bool written_here = q.mail.origin.zone == 0 || q.mail.origin == config.address;
      if (q.mail.kind == LeagueMailKind::kNotice) {
        LeagueNote(report, "export: a notice for " + q.mail.to_name + " on " + board +
                               ", no longer a link, is dropped");
      } else if (written_here) {
        LeagueMail notice = ReturnNotice(q.mail, board + " is no longer in our league.");
        state.pending.push_back({notice.to_name, "Zelvina", notice.topic, notice.lines});
        LeagueNote(report, "export: the mail from " + q.mail.from_name + " to " + q.mail.to_name +
                               "@" + board + " goes back to its sender: " + board +
                               " is no longer a link");
      } else if (const LeagueLink* back = RouteTo(config, state, q.mail.origin)) {
        QueuedMail r;
        r.link = back->address;
        r.mail = ReturnNotice(q.mail, board + " is no longer in the league.");
        r.mail.destination = q.mail.origin;
        r.source = q.source;
        kept.push_back(std::move(r));
      }
    }
    queue = std::move(kept);
  }
  return changed;
}

}  // namespace

uint32_t NextSequence(const LeagueState& state, uint32_t above) {
  LocalTime now = NowLocal();
  int64_t seconds = SecondsSince2025(now.year, now.month, now.day) + now.hour * 3600 +
                    now.minute * 60 + now.second;
  uint32_t from_clock = seconds > 0 ? static_cast<uint32_t>(seconds) : 1;
  return std::max({state.last_sequence_sent + 1, from_clock, above + 1});
}

bool LeagueExport(const LeagueConfig& config, std::vector<std::string>* report) {
  FileLock lock(kLeagueStateFile);
  LeagueState state;
  std::vector<QueuedMail> queue;
  if (!LoadStateAndQueue("export", &state, &queue, report)) return false;
  bool state_changed = !state.journal.empty();
  bool queue_changed = MergeJournal(&state, &queue);
  if (ReturnMailsOfRemovedLinks(config, state, queue, report)) state_changed = queue_changed = true;

  // Each outbound listed once: a killed run's temporary files go, and the
  // sequence numbers of every packet of ours there are seen.
  std::map<std::string, std::vector<std::string>> listings;
  for (const LeagueLink& link : config.links) {
    const std::string directory = OutboundFor(config, link.address);
    if (listings.count(directory)) continue;
    std::error_code ec;
    std::filesystem::create_directories(directory, ec);
    for (const std::string& name : RemoveStaleOutboundTemps(directory))
      LeagueNote(report, "export: removed " + JoinPath(directory, name) +
                             ", left by a run that was killed");
    listings[directory] = FilesIn(directory);
  }
  bool failed = false;
  std::vector<LinkWork> work;
  uint32_t highest = 0;
  for (const LeagueLink& link : config.links) {
    LinkWork w;
    const std::string directory = OutboundFor(config, link.address);
    WaitingFor(config, link.address, directory, listings[directory], &w.waiting_paths, &w.waiting);
    for (uint32_t seq : w.waiting) highest = std::max(highest, seq);
    if (BeginLink(config, link, &w, &failed, report)) work.push_back(std::move(w));
  }
  const uint32_t sequence = NextSequence(state, highest);

  LocalTime now = NowLocal();
  LeaguePacket base;
  base.from = config.address;
  base.sequence = sequence;
  base.year = static_cast<uint16_t>(now.year);
  base.month = static_cast<uint8_t>(now.month);
  base.day = static_cast<uint8_t>(now.day);
  base.board = config.board;
  base.viruses = OwnViruses(config.board);
  if (base.viruses.size() > kMaxPacketViruses) base.viruses.resize(kMaxPacketViruses);
  base.headlines = OwnHeadlines();

  // Step 2: the packets. Each link's mails are taken from the queue as
  // the packets before it left it.
  std::vector<LinkWork> written;
  for (LinkWork& w : work) {
    const std::string link_text = FtnAddressText(w.link->address);
    w.packet = base;
    w.packet.to = w.link->address;
    if (config.hub) w.packet.forwarded = ForwardedSections(config, state, w.link->address);
    w.queue_after = queue;
    w.packet.mails = TakeMailsFor(w.queue_after, w.link->address, w.waiting, sequence, &w.sent);
    for (LeagueMail& m : w.packet.mails) {
      if (m.origin.zone == 0) m.origin = config.address;
      if (m.origin_board.empty() && m.origin == config.address) m.origin_board = config.board;
      if (m.destination.zone == 0) m.destination = w.link->address;
    }
    w.packet_path = AbsolutePath(
        JoinPath(w.directory, PacketFileName(config.address, w.link->address, sequence)));
    if (int e = ReplaceFile(w.packet_path, EncodeLeaguePacket(w.packet, w.link->secret))) {
      LeagueNote(report, "export to " + link_text + ": cannot write " + w.packet_path + ": " +
                             std::strerror(e));
      FreeBusy(w.busy);
      failed = true;
      continue;
    }
    queue = std::move(w.queue_after);
    written.push_back(std::move(w));
  }

  // Step 3: the league's files, once. They are written here without the
  // fatal exit of a failed write: that would leave the links' .bsy behind.
  if (!written.empty()) {
    state.last_sequence_sent = sequence;
    state_changed = queue_changed = true;
  }
  std::vector<std::pair<const char*, std::string>> files;
  if (queue_changed) files.push_back({kLeagueQueueFile, EncodeLeagueQueue(queue)});
  if (state_changed) files.push_back({kLeagueStateFile, EncodeLeagueState(state)});
  for (const auto& [file, bytes] : files) {
    if (int e = ReplaceFile(file, bytes)) {
      // The new packets stay where they are: no flow file names them, so
      // the mailer never sends them, and the next run finds them waiting,
      // numbers its own above them and carries their mails on (whether the
      // queue on disk points at them already or not). A journal not yet
      // cleared is merged again then, its mails known by their source.
      for (LinkWork& w : written) FreeBusy(w.busy);
      LeagueNote(report, std::string("export: cannot write ") + file + ": " + std::strerror(e) +
                             "; nothing sent");
      return false;
    }
  }

  // Step 4: the flow files name the new packets; the old ones go.
  for (LinkWork& w : written) {
    const std::string link_text = FtnAddressText(w.link->address);
    if (int e = ReplaceFile(w.flow, ReplaceFlowLines(w.flow_text, w.waiting_paths, w.packet_path))) {
      // The new packet stays: the queue points at it, and the next export
      // finds it waiting and carries its mails on.
      LeagueNote(report, "export to " + link_text + ": cannot write " + w.flow + ": " +
                             std::strerror(e));
      FreeBusy(w.busy);
      failed = true;
      continue;
    }
    for (const std::string& old : w.waiting_paths) std::remove(old.c_str());
    FreeBusy(w.busy);
    std::string line = "export to " + link_text + ": packet " + SequenceText(sequence) + " with " +
                       std::to_string(w.packet.viruses.size()) + " viruses, " +
                       std::to_string(w.packet.headlines.size()) + " headlines, " +
                       std::to_string(w.packet.mails.size()) + " mails";
    if (!w.packet.forwarded.empty())
      line += ", " + std::to_string(w.packet.forwarded.size()) + " boards forwarded";
    if (!w.waiting_paths.empty()) line += " (replaces the one still waiting)";
    if (w.sent > 0) line += "; " + std::to_string(w.sent) + " mails of the sent packet left the queue";
    LeagueNote(report, line);
  }
  if (!state.pending.empty()) {
    size_t before = state.pending.size();
    DeliverPending(&state, 0, report);
    if (state.pending.size() != before) SaveLeagueState(state);
  }
  if (config.links.empty() && report) report->push_back("export: league.toml lists no [[link]]");
  // The league bulletin ranks this board's viruses as they went out.
  if (!written.empty()) UpdateLeagueBulletins();
  return !failed;
}

std::vector<LeagueSection> ForwardedSections(const LeagueConfig& config, LeagueState& state,
                                             const FtnAddress& link) {
  std::vector<LeagueSection> sections;
  const int32_t today = TodayNumber();
  for (const LeagueBoard& b : state.boards) {
    if (b.address == link || b.via == link || b.address == config.address) continue;
    if (BoardSilent(b, today) || b.last_sequence == 0) continue;
    if (!RouteTo(config, state, b.address)) continue;
    LeagueSection s;
    s.origin = b.address;
    s.board = b.name;
    s.sequence = b.last_sequence;
    DateOfDayNumber(b.sent_day, &s.year, &s.month, &s.day);
    s.viruses = b.viruses;
    s.headlines = b.headlines;
    sections.push_back(std::move(s));
    if (sections.size() == kMaxLeagueLinks) break;
  }
  return sections;
}
