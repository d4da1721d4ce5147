// The league's own files in the game directory:
//   league.dat  what this board knows of the others (their board names,
//               viruses and headlines as of their last packets, the last
//               sequence number from each) and the last number it sent;
//   leagueq.dat the mails waiting to go out, each to one link.
// Both are little-endian fields with a magic and a version, replaced
// atomically, and changed only under the league.dat lock.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "league/league_config.h"
#include "league/packet.h"
#include "records/names.h"

inline const char kLeagueStateFile[] = "league.dat";
inline const char kLeagueQueueFile[] = "leagueq.dat";
// The version both files are written in. Version 2 adds the routes,
// set-aside packets, pending mails and the journal, version 3 a queued
// mail's first packet, version 4 the mails delivered per first packet;
// older files are still read.
constexpr uint16_t kLeagueStoreVersion = 4;
// The most mails waiting for all links together: a caller's mail beyond it
// is refused, so the queue cannot grow without bound while a link is down.
constexpr size_t kMaxQueuedMails = 1000;
// The queue file holds twice that: the toss's bounces and a hub's
// forwarded mails have room beyond what callers fill.
constexpr size_t kMaxQueueFileMails = 2 * kMaxQueuedMails;

// The most mails waiting here for mail.dat (full when they came), and
// the most packets remembered as set aside.
constexpr size_t kMaxPendingMails = 1000;
constexpr size_t kMaxSetAside = 1000;
// The newest first packets remembered per sending board with the mails
// delivered of them.
constexpr size_t kMaxDeliveredGroups = 64;

// The largest files the codecs below write, at every count and length at
// its bound: a bigger file is damaged and is not read past that.
constexpr size_t kFtnAddressBytes = 6;
constexpr size_t kMaxLeagueVirusBytes = 1 + static_cast<size_t>(kMaxVirusNameLength) + 4 + 1 + 1;
constexpr size_t kMaxLeagueBoardBytes = kFtnAddressBytes + 1 + kMaxBoardNameLength + 4 + 4 +
                                        kFtnAddressBytes + 4 + 2 +
                                        kMaxPacketViruses * kMaxLeagueVirusBytes + 2 +
                                        kMaxPacketHeadlines * (1 + kMaxHeadlineLength);
constexpr size_t kMaxLeagueMailBytes = 1 + 2 * (1 + kMaxMailNameLength) +
                                       (1 + kMaxMailTopicLength) + 1 +
                                       kMaxMailLines * (1 + kMaxMailLineLength);
constexpr size_t kMaxQueuedMailBytes = kFtnAddressBytes + 4 + 3 * kFtnAddressBytes + 1 +
                                       kMaxBoardNameLength + 4 + 2 + 4 + kMaxLeagueMailBytes;
constexpr size_t kMaxPendingMailBytes = 3 * 256 + 1 + kMaxMailLines * 256;
constexpr size_t kMaxLeagueStateBytes =
    6 + 4 + 2 + kMaxLeagueLinks * kMaxLeagueBoardBytes + 2 + kMaxSetAside * (kFtnAddressBytes + 4) +
    2 + kMaxPendingMails * kMaxPendingMailBytes + 2 + kMaxQueueFileMails * kMaxQueuedMailBytes +
    2 + kMaxLeagueLinks * kMaxDeliveredGroups * (kFtnAddressBytes + 4 + 2);
constexpr size_t kMaxLeagueQueueBytes = 6 + 2 + kMaxQueueFileMails * kMaxQueuedMailBytes;

struct LeagueBoard {
  FtnAddress address;
  std::string name;
  uint32_t last_sequence = 0;  // the newest packet (or forwarded section) applied from this board
  int32_t heard_day = 0;       // day number (DayNumber) of that packet's arrival
  FtnAddress via;              // the link it is heard through: itself, or a hub
  int32_t sent_day = 0;        // day number of that packet's own date
  std::vector<LeagueVirus> viruses;
  std::vector<std::string> headlines;
};

// Where a mail in the queue came from, so that a toss run again after a
// crash never queues it twice: the link and packet it arrived in and its
// place there (all zero for a mail written here).
struct MailSource {
  FtnAddress link;
  uint32_t sequence = 0;
  uint16_t index = 0;
  bool operator==(const MailSource&) const = default;
};

struct QueuedMail {
  FtnAddress link;         // the link it leaves by
  uint32_t in_packet = 0;  // sequence of the packet waiting with it; 0 before its first
  // origin/destination zero: this board / the link's board; first_packet:
  // the first of our packets to the link that carried it, while every one
  // since has carried it too (0 when none has, or one left it out).
  LeagueMail mail;
  MailSource source;
};

// A packet set aside in inbound/bad/: never applied, so when the sysop
// puts it back its mails are still delivered, however old it is by then.
struct SetAsidePacket {
  FtnAddress from;
  uint32_t sequence = 0;
  bool operator==(const SetAsidePacket&) const = default;
};

// How many of the mails first carried in one packet of a board were
// delivered here, whichever of its packets brought them. A packet that
// carries mails again carries the first ones of those that packet carried,
// in the same order (the rest were sent, or wait for a later packet under
// a new number), so a set-aside packet put back skips the mails of each
// of its first packets up to this count: a newer packet brought them.
struct DeliveredGroup {
  FtnAddress from;
  uint32_t first_packet = 0;
  uint16_t count = 0;
  bool operator==(const DeliveredGroup&) const = default;
};

// A mail for a virus here that mail.dat has not taken yet.
struct PendingMail {
  std::string recipient, sender, topic;
  std::vector<std::string> lines;
};

struct LeagueState {
  uint32_t last_sequence_sent = 0;
  std::vector<LeagueBoard> boards;  // in the order their packets came
  std::vector<SetAsidePacket> set_aside;
  // Mails tossed for viruses here, until mail.dat takes them.
  std::vector<PendingMail> pending;
  // Mails a toss queued (bounces, a hub's forwarding) that leagueq.dat has
  // not taken yet: written here first, in the same write that records
  // their packet as applied, then merged into the queue.
  std::vector<QueuedMail> journal;
  // Per sending board its newest first packets (kMaxDeliveredGroups).
  std::vector<DeliveredGroup> delivered;
};

// The file bytes and back. Decoding is strict (magic, version, bounds, no
// bytes left over); false when the bytes are damaged.
std::string EncodeLeagueState(const LeagueState& state);
bool DecodeLeagueState(std::string_view bytes, LeagueState* state);
std::string EncodeLeagueQueue(const std::vector<QueuedMail>& queue);
bool DecodeLeagueQueue(std::string_view bytes, std::vector<QueuedMail>* queue);

// Reading the files from the game directory: a missing file is an empty
// state; a damaged one (bigger than the most it can hold included, which is
// not read past that) gives false and a reason (it is left alone, never
// written over).
bool LoadLeagueState(LeagueState* state, std::string* error);
bool LoadLeagueQueue(std::vector<QueuedMail>* queue, std::string* error);
// Atomic replace; a failure is the fatal I/O error report.
void SaveLeagueState(const LeagueState& state);
void SaveLeagueQueue(const std::vector<QueuedMail>& queue);
// The journal's mails added to the queue (those it holds already, by
// their source, are not added again) and the journal emptied. True when
// the queue changed.
bool MergeJournal(LeagueState* state, std::vector<QueuedMail>* queue);

// Days since 1970-01-01 of a calendar date (the silent-board rule counts
// days across months and years).
int32_t DayNumber(int year, int month, int day);
// The calendar date of a day number.
void DateOfDayNumber(int32_t day_number, uint16_t* year, uint8_t* month, uint8_t* day);
// Today's day number from the local clock.
int32_t TodayNumber();
// A board silent for more than this many days leaves the ranking.
constexpr int32_t kSilentBoardDays = 15;
bool BoardSilent(const LeagueBoard& board, int32_t today);

// The board with this address, or nullptr.
LeagueBoard* FindBoard(LeagueState& state, const FtnAddress& address);
// The link mail for a board of this name goes to: by the sysop's name for
// the link in league.toml or by the name the board gave in its packets
// (letter case ignored); the link must still be in league.toml. nullptr
// for a board the league does not know.
const LeagueLink* LinkForBoard(const LeagueConfig& config, LeagueState& state,
                               std::string_view board);
// The board of that name and the link towards it (a hub for a board heard
// through one); false when mail cannot reach such a board.
bool RouteToBoard(const LeagueConfig& config, LeagueState& state, std::string_view board,
                  FtnAddress* destination, const LeagueLink** link);
// The link towards a board's address: the board itself when it is a link,
// else the link it is heard through, if that is still a link.
const LeagueLink* RouteTo(const LeagueConfig& config, LeagueState& state,
                          const FtnAddress& destination);
