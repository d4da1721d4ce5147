#include "league/league_exchange.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "community/mail.h"
#include "community/news.h"
#include "door/door.h"
#include "door/game_text.h"
#include "door/sysop_log.h"
#include "league/outbound.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "records/names.h"
#include "records/score_file.h"

namespace {

constexpr char kBadDirectory[] = "bad";
constexpr char kBounceTopic[] = "Mail returned";

// One line for the sysop: on the console report and in the sysop log.
void Note(std::vector<std::string>* report, const std::string& line) {
  if (report) report->push_back(line);
  LogEvent("league: " + LogSafeText(line));
}

bool EndsWith(std::string_view text, std::string_view end) {
  return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

bool Contains(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

std::string Join(const std::string& directory, const std::string& name) {
  return (std::filesystem::path(directory) / name).string();
}

std::string Absolute(const std::string& path) {
  std::error_code ec;
  std::filesystem::path absolute = std::filesystem::absolute(path, ec);
  return ec ? path : absolute.lexically_normal().string();
}

// Both league files, read under the caller's lock; a damaged one stops the
// command before anything is changed.
bool LoadStateAndQueue(const std::string& command, LeagueState* state,
                       std::vector<QueuedMail>* queue, std::vector<std::string>* report) {
  std::string error;
  if (LoadLeagueState(state, &error) && LoadLeagueQueue(queue, &error)) return true;
  Note(report, command + ": " + error);
  return false;
}

// --- export ---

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
    bool still_waiting =
        std::find(waiting.begin(), waiting.end(), q.in_packet) != waiting.end();
    if (q.in_packet != 0 && !still_waiting) {
      ++*sent;
      continue;
    }
    q.in_packet = 0;
    if (mails.size() < kMaxPacketMails) {
      q.in_packet = sequence;
      mails.push_back(q.mail);
    }
    kept.push_back(std::move(q));
  }
  queue = std::move(kept);
  return mails;
}

void ExportToLink(const LeagueConfig& config, const LeagueLink& link, LeaguePacket packet,
                  LeagueState& state, std::vector<QueuedMail>& queue,
                  std::vector<std::string>* report) {
  const std::string link_text = FtnAddressText(link.address);
  const std::string directory = OutboundFor(config, link.address);
  std::error_code ec;
  std::filesystem::create_directories(directory, ec);
  const std::string busy = Join(directory, BusyFileName(link.address));
  if (int e = ClaimBusy(busy)) {
    if (e == EEXIST)
      Note(report, "export to " + link_text + ": the link is busy (" + busy +
                       " exists); its packet stays as it is");
    else
      Note(report, "export to " + link_text + ": cannot write in the outbound " + directory +
                       ": " + std::strerror(e) + "; nothing sent");
    return;
  }
  // The flow file is read now, while nothing is changed yet: a damaged one
  // stops this link's export before a packet is made. The .bsy keeps the
  // mailer off it until the replace below.
  const std::string flow = Join(directory, FlowFileName(link.address));
  std::string flow_text;
  int64_t flow_size = 0;
  if (!ReadFileHead(flow, kMaxFlowFileBytes, flow_text, &flow_size)) {
    flow_text.clear();  // a missing flow file is begun
    flow_size = 0;
  }
  if (flow_size > static_cast<int64_t>(kMaxFlowFileBytes)) {
    Note(report, "export to " + link_text + ": " + flow + " is damaged: " +
                     std::to_string(flow_size) + " bytes, more than the " +
                     std::to_string(kMaxFlowFileBytes) +
                     " a flow file may hold; nothing sent or written (move it away)");
    FreeBusy(busy);
    return;
  }
  // Our packets still waiting in the outbound for this link.
  const std::string prefix = PacketFilePrefix(config.address, link.address);
  std::vector<std::string> waiting_paths;
  std::vector<uint32_t> waiting;
  for (const std::string& name : FilesIn(directory)) {
    if (std::optional<uint32_t> seq = PacketNameSequence(name, prefix)) {
      waiting.push_back(*seq);
      waiting_paths.push_back(Absolute(Join(directory, name)));
    }
  }
  packet.to = link.address;
  packet.sequence = NextSequence(state);
  int sent = 0;
  std::vector<QueuedMail> new_queue = queue;
  packet.mails = TakeMailsFor(new_queue, link.address, waiting, packet.sequence, &sent);
  const std::string packet_path =
      Absolute(Join(directory, PacketFileName(config.address, link.address, packet.sequence)));
  // The order keeps every mail in a packet or in the queue whatever step
  // a crash stops at: the new packet first, then the queue that points at
  // it, then the flow file, and only then the old packets go.
  if (int e = ReplaceFile(packet_path, EncodeLeaguePacket(packet))) {
    Note(report, "export to " + link_text + ": cannot write " + packet_path + ": " + std::strerror(e));
    FreeBusy(busy);
    return;
  }
  // The league's files are written here without the fatal exit of a
  // failed write: that would leave the link's .bsy behind, and with it
  // neither a later export nor the mailer would serve the link again.
  LeagueState new_state = state;
  new_state.last_sequence_sent = packet.sequence;
  for (const auto& [file, bytes] : {std::pair{kLeagueStateFile, EncodeLeagueState(new_state)},
                                    std::pair{kLeagueQueueFile, EncodeLeagueQueue(new_queue)}}) {
    if (int e = ReplaceFile(file, bytes)) {
      // The packet goes again: no flow file names it yet, and the queue
      // on disk does not point at it.
      std::remove(packet_path.c_str());
      Note(report, "export to " + link_text + ": cannot write " + file + ": " + std::strerror(e) +
                       "; nothing sent");
      FreeBusy(busy);
      return;
    }
  }
  state = std::move(new_state);
  queue = std::move(new_queue);
  if (int e = ReplaceFile(flow, ReplaceFlowLines(flow_text, waiting_paths, packet_path))) {
    // The new packet stays: the queue points at it, and the next export
    // finds it waiting and carries its mails on.
    Note(report, "export to " + link_text + ": cannot write " + flow + ": " + std::strerror(e));
    FreeBusy(busy);
    return;
  }
  for (const std::string& old : waiting_paths) std::remove(old.c_str());
  FreeBusy(busy);
  std::string line = "export to " + link_text + ": packet " + std::to_string(packet.sequence) +
                     " with " + std::to_string(packet.viruses.size()) + " viruses, " +
                     std::to_string(packet.headlines.size()) + " headlines, " +
                     std::to_string(packet.mails.size()) + " mails";
  if (!waiting_paths.empty()) line += " (replaces the one still waiting)";
  if (sent > 0) line += "; " + std::to_string(sent) + " mails of the sent packet left the queue";
  Note(report, line);
}

// --- toss ---

void SetAside(const std::string& inbound, const std::string& name, const std::string& why,
              std::vector<std::string>* report) {
  const std::string bad = Join(inbound, kBadDirectory);
  std::error_code ec;
  std::filesystem::create_directories(bad, ec);
  std::string target = Join(bad, name);
  for (int n = 1; std::filesystem::exists(target, ec) && n < 1000; ++n)
    target = Join(bad, name + "." + std::to_string(n));
  std::filesystem::rename(Join(inbound, name), target, ec);
  if (ec) {
    // Left where it is, it is looked at again by the next toss.
    Note(report, "toss: " + name + " is bad (" + why + ") but cannot be moved to " + bad + ": " +
                     ec.message());
    return;
  }
  Note(report, "toss: " + name + " set aside in " + bad + ": " + why);
}

struct Arrival {
  std::string name;
  LeaguePacket packet;
};

bool BoardNameTaken(const LeagueConfig& config, const LeagueState& state,
                    const LeaguePacket& packet) {
  if (SameBoardName(packet.board, config.board)) return true;
  for (const LeagueBoard& b : state.boards)
    if (!(b.address == packet.from) && SameBoardName(b.name, packet.board)) return true;
  for (const LeagueLink& l : config.links)
    if (!(l.address == packet.from) && !l.name.empty() && SameBoardName(l.name, packet.board))
      return true;
  return false;
}

MailRecord IncomingMail(const std::string& recipient, const std::string& sender,
                        const LeagueMail& mail) {
  MailRecord record = BlankMail();
  record.recipient.Set(recipient);
  record.sender.Set(sender.substr(0, 255));
  record.topic.Set(mail.topic);
  for (size_t i = 0; i < mail.lines.size() && i < kMaxMailLines; ++i)
    record.text_lines[i].Set(mail.lines[i]);
  record.read_flag = 0;
  return record;
}

void QueueBounce(const LeagueConfig& config, const LeaguePacket& packet, const LeagueMail& mail,
                 std::vector<QueuedMail>* queue, std::vector<std::string>* report) {
  if (queue->size() >= kMaxQueuedMails) {
    Note(report, "toss: no room in the queue to bounce the mail to " + mail.to_name);
    return;
  }
  QueuedMail bounce;
  bounce.link = packet.from;
  bounce.mail.kind = LeagueMailKind::kNotice;
  bounce.mail.to_name = mail.from_name;
  bounce.mail.topic = kBounceTopic;
  // The board is named on the second line only: with the longest names
  // (50 and 30) each line stays within 79 columns of the mail reader.
  bounce.mail.lines = {
      CleanLeagueText("Your mail to " + mail.to_name + " came back:", kMaxMailLineLength),
      "no virus of that name plays on " + config.board + "."};
  queue->push_back(std::move(bounce));
}

}  // namespace

uint32_t NextSequence(const LeagueState& state) {
  LocalTime now = NowLocal();
  int64_t seconds = static_cast<int64_t>(DayNumber(now.year, now.month, now.day) -
                                         DayNumber(2025, 1, 1)) * 86400 +
                    now.hour * 3600 + now.minute * 60 + now.second;
  uint32_t from_clock = seconds > 0 ? static_cast<uint32_t>(seconds) : 1;
  return std::max(state.last_sequence_sent + 1, from_clock);
}

std::vector<LeagueVirus> OwnViruses(const std::string& board) {
  ScoreImage image;
  LoadScoreImage(image);
  std::vector<LeagueVirus> viruses;
  for (int slot = 1; slot <= kPlayerSlots; ++slot) {
    if (!SlotInUse(image, slot)) continue;
    const Player& p = image[slot];
    // A name the game would refuse (a damaged record) would make the
    // whole packet bad on the other side: such a virus is not sent.
    std::string name = p.virus_name.Get();
    if (JudgeNameText(name) != NameVerdict::kAccepted) continue;
    viruses.push_back({name, board, std::max<int32_t>(p.max_size, 0),
                       std::min<int>(p.stealth_level, 12), p.dead != 0});
  }
  return viruses;
}

std::vector<std::string> HeadlinesOfNews(std::string_view news_text) {
  std::vector<std::string> headlines;
  bool after_announcement = false;
  for (const std::string& line : SplitTextLines(news_text)) {
    std::string plain = StripCodes(line);
    // An announcement's own line is the caller's free text: it could read
    // like any headline, so the line after "NAME says:" is never one.
    if (after_announcement) {
      after_announcement = false;
      continue;
    }
    if (EndsWith(plain, " says:")) {
      after_announcement = true;
      continue;
    }
    bool wanted = (Contains(plain, " made it to level ") && EndsWith(plain, " today!")) ||
                  EndsWith(plain, " crawled out of the pond today!") ||
                  (Contains(plain, " was killed ") && Contains(plain, " today.")) ||
                  Contains(plain, " mutated today!") ||
                  EndsWith(plain, "'s bitch slave today!");
    if (!wanted) continue;
    std::string clean = CleanLeagueText(line, kMaxHeadlineLength);
    if (!clean.empty()) headlines.push_back(clean);
  }
  return headlines;
}

std::vector<std::string> OwnHeadlines() {
  std::vector<std::string> headlines;
  for (const char* file : {kOldNewsFile, kNewsFile}) {
    std::string text;
    if (!ReadGameText(file, text)) continue;
    for (std::string& line : HeadlinesOfNews(text)) headlines.push_back(std::move(line));
  }
  if (headlines.size() > kMaxPacketHeadlines)
    headlines.erase(headlines.begin(), headlines.end() - kMaxPacketHeadlines);
  return headlines;
}

bool LeagueExport(const LeagueConfig& config, std::vector<std::string>* report) {
  FileLock lock(kLeagueStateFile);
  LeagueState state;
  std::vector<QueuedMail> queue;
  if (!LoadStateAndQueue("export", &state, &queue, report)) return false;
  LocalTime now = NowLocal();
  LeaguePacket packet;
  packet.from = config.address;
  packet.year = static_cast<uint16_t>(now.year);
  packet.month = static_cast<uint8_t>(now.month);
  packet.day = static_cast<uint8_t>(now.day);
  packet.board = config.board;
  packet.viruses = OwnViruses(config.board);
  if (packet.viruses.size() > kMaxPacketViruses) packet.viruses.resize(kMaxPacketViruses);
  packet.headlines = OwnHeadlines();
  for (const LeagueLink& link : config.links) ExportToLink(config, link, packet, state, queue, report);
  if (config.links.empty() && report) report->push_back("export: league.toml lists no [[link]]");
  return true;
}

void ApplyLeaguePacket(const LeagueConfig& config, const LeaguePacket& packet,
                       LeagueState* state, std::vector<QueuedMail>* queue,
                       std::vector<std::string>* report) {
  ScoreImage image;
  LoadScoreImage(image);
  int delivered = 0, bounced = 0;
  for (const LeagueMail& mail : packet.mails) {
    int slot = SlotOfVirusName(image, mail.to_name);
    if (slot == 0) {
      if (mail.kind == LeagueMailKind::kFromVirus) {
        QueueBounce(config, packet, mail, queue, report);
        ++bounced;
      } else {
        Note(report, "toss: a notice from " + packet.board + " for " + mail.to_name +
                         ", who does not play here, is dropped");
      }
      continue;
    }
    std::string sender = mail.kind == LeagueMailKind::kNotice ? std::string("Zelvina")
                                                              : mail.from_name + "@" + packet.board;
    StoreMail(IncomingMail(PlainVirusName(image[slot]), sender, mail));
    ++delivered;
  }
  // The board moves to the end: the boards stay in the order their news came.
  LeagueBoard board;
  if (LeagueBoard* known = FindBoard(*state, packet.from)) board = *known;
  state->boards.erase(std::remove_if(state->boards.begin(), state->boards.end(),
                                     [&](const LeagueBoard& b) { return b.address == packet.from; }),
                      state->boards.end());
  // league.dat holds at most kMaxLeagueLinks boards. A board that is no
  // longer a link is never heard from again (its packets are set aside),
  // so when the file is full the longest silent of those makes room.
  while (state->boards.size() >= kMaxLeagueLinks) {
    auto oldest = state->boards.end();
    for (auto it = state->boards.begin(); it != state->boards.end(); ++it)
      if (!FindLink(config, it->address) &&
          (oldest == state->boards.end() || it->heard_day < oldest->heard_day))
        oldest = it;
    if (oldest == state->boards.end()) break;
    state->boards.erase(oldest);
  }
  board.address = packet.from;
  board.name = packet.board;
  board.last_sequence = packet.sequence;
  board.heard_day = TodayNumber();
  board.viruses = packet.viruses;
  board.headlines = packet.headlines;
  state->boards.push_back(std::move(board));
  Note(report, "toss: packet " + std::to_string(packet.sequence) + " from " +
                      packet.board + " (" + FtnAddressText(packet.from) + "): " +
                      std::to_string(packet.viruses.size()) + " viruses, " +
                      std::to_string(packet.headlines.size()) + " headlines, " +
                      std::to_string(delivered) + " mails delivered, " +
                      std::to_string(bounced) + " bounced");
}

bool LeagueToss(const LeagueConfig& config, std::vector<std::string>* report) {
  FileLock lock(kLeagueStateFile);
  LeagueState state;
  std::vector<QueuedMail> queue;
  if (!LoadStateAndQueue("toss", &state, &queue, report)) return false;
  std::string error;
  std::vector<Arrival> arrivals;
  bool readable = false;
  std::vector<std::string> names = FilesIn(config.inbound, &readable);
  if (!readable) Note(report, "toss: the inbound " + config.inbound + " cannot be read");
  for (const std::string& name : names) {
    if (!LooksLikePacketName(name)) continue;  // the mailer's other files
    const std::string path = Join(config.inbound, name);
    std::string bytes;
    int64_t size = 0;
    if (!ReadFileHead(path, kMaxPacketBytes, bytes, &size)) {
      Note(report, "toss: cannot read " + path + ": " + std::strerror(errno));
      continue;
    }
    if (size > static_cast<int64_t>(kMaxPacketBytes)) {
      SetAside(config.inbound, name, "larger than 256 KB", report);
      continue;
    }
    Arrival arrival{name, {}};
    if (!DecodeLeaguePacket(bytes, &arrival.packet, &error)) {
      SetAside(config.inbound, name, error, report);
      continue;
    }
    const LeaguePacket& p = arrival.packet;
    if (!(p.to == config.address)) {
      SetAside(config.inbound, name, "addressed to " + FtnAddressText(p.to) + ", not to this board", report);
    } else if (!FindLink(config, p.from)) {
      SetAside(config.inbound, name, "from " + FtnAddressText(p.from) + ", which is not a link", report);
    } else {
      arrivals.push_back(std::move(arrival));
    }
  }
  // Oldest first from each board, so a newer packet is never passed over
  // for an older one that came in the same session.
  std::stable_sort(arrivals.begin(), arrivals.end(), [](const Arrival& a, const Arrival& b) {
    return a.packet.sequence < b.packet.sequence;
  });
  for (const Arrival& arrival : arrivals) {
    const LeaguePacket& p = arrival.packet;
    const std::string path = Join(config.inbound, arrival.name);
    LeagueBoard* known = FindBoard(state, p.from);
    if (known && p.sequence <= known->last_sequence) {
      std::remove(path.c_str());
      Note(report, "toss: " + arrival.name + " dropped: packet " + std::to_string(p.sequence) +
                       " from " + FtnAddressText(p.from) + " is not newer than " +
                       std::to_string(known->last_sequence));
      continue;
    }
    if (BoardNameTaken(config, state, p)) {
      SetAside(config.inbound, arrival.name, "board name \"" + p.board + "\" belongs to another board", report);
      continue;
    }
    ApplyLeaguePacket(config, p, &state, &queue, report);
    SaveLeagueState(state);
    SaveLeagueQueue(queue);
    std::remove(path.c_str());
  }
  return true;
}

int ForgetSilentBoards(LeagueState* state, int32_t today) {
  int forgotten = 0;
  for (LeagueBoard& b : state->boards) {
    if (!BoardSilent(b, today) || (b.viruses.empty() && b.headlines.empty())) continue;
    b.viruses.clear();
    b.headlines.clear();
    ++forgotten;
  }
  return forgotten;
}

std::string LeagueTopText(const std::vector<LeagueVirus>& ranking) {
  // 79 columns at most, for an 80-column console: a name past its column
  // (names run to 50, board names to 30) is cut there.
  constexpr int kNameColumn = 27, kBoardColumn = 20;
  std::string text;
  char line[256];
  std::snprintf(line, sizeof line, "%4s  %-*s %-*s %11s %5s  %s\n", "", kNameColumn, "Virus",
                kBoardColumn, "Board", "Size", "Level", "State");
  text += line;
  int place = 0;
  for (const LeagueVirus& v : ranking) {
    std::snprintf(line, sizeof line, "%3d.  %-*.*s %-*.*s %11ld %5d  %s\n", ++place, kNameColumn,
                  kNameColumn, StripCodes(v.name).c_str(), kBoardColumn, kBoardColumn,
                  v.board.c_str(), static_cast<long>(v.max_size), v.level, v.dead ? "dead" : "alive");
    text += line;
  }
  if (ranking.empty()) text += "      (no viruses in the league yet)\n";
  return text;
}

void LeagueDailyPass() {
  LeagueConfig config;
  bool found = false;
  std::string error;
  if (!LoadLeagueConfig(&config, &found, &error)) {
    if (found) LogEvent("league: league.toml: " + LogSafeText(error) + " (no league today)");
    return;
  }
  LeagueToss(config, nullptr);
  {
    FileLock lock(kLeagueStateFile);
    LeagueState state;
    if (LoadLeagueState(&state, &error) && ForgetSilentBoards(&state, TodayNumber()) > 0)
      SaveLeagueState(state);
  }
  LeagueExport(config, nullptr);
}
