// The mailer's side of the league: packet file names, the binkd-style
// outbound (BSO) with its flow files, and the inbound.
//
// A packet for a link lies in the outbound beside the link's flow file
// NNNNnnnn.flo (hex net and node), which lists it as "^/path" so that the
// mailer deletes it once sent. While the league changes a flow file it
// holds the link's NNNNnnnn.bsy, as the mailer does during a session; a
// link whose .bsy exists is in a session and is left alone for now.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "league/league_config.h"

// "zlv-2.100.1-2.100.2-0000002a.zlp": from, to and the sequence number in
// hex, so that packets of different boards and links never share a name
// in an outbound or an inbound.
std::string PacketFileName(const FtnAddress& from, const FtnAddress& to, uint32_t sequence);
// The start every packet file name from `from` to `to` shares.
std::string PacketFilePrefix(const FtnAddress& from, const FtnAddress& to);
// Whether a file name has the form of a league packet's ("zlv-*.zlp", in
// any letter case).
bool LooksLikePacketName(std::string_view name);
// The sequence number of a packet file name with the given prefix.
std::optional<uint32_t> PacketNameSequence(std::string_view name, std::string_view prefix);

// The outbound directory for a link: the configured one for this board's
// zone, "<outbound>.zzz" (three hex digits) for another zone.
std::string OutboundFor(const LeagueConfig& config, const FtnAddress& link);
// "00640002.flo" and "00640002.bsy" of a link.
std::string FlowFileName(const FtnAddress& link);
std::string BusyFileName(const FtnAddress& link);
// "00640002.csy": the mailer's mark of a call to the link in progress.
std::string CallFileName(const FtnAddress& link);

// The most a flow file may hold: it lists the files waiting for one link,
// a path a line, so 64 KB is hundreds of them. A bigger one is damaged.
constexpr size_t kMaxFlowFileBytes = 64 * 1024;

// A flow file's text with every line naming one of `ours` (a path after
// its optional ^ # ~ ! @ mark) taken out and "^" + new_path added (unless
// new_path is empty); other lines are kept as they are, in order.
std::string ReplaceFlowLines(std::string_view flow_text, const std::vector<std::string>& ours,
                             const std::string& new_path);

// Claims a link's .bsy, writing our process id into it as the mailer
// writes its own: 0 when claimed, EEXIST when it exists already (the link
// is in a session), another errno when it cannot be made (the outbound is
// missing or not writable). FreeBusy frees it.
int ClaimBusy(const std::string& busy_path);
void FreeBusy(const std::string& busy_path);
// Why an existing .bsy is stale, or "" when it is not: the process id it
// holds no longer runs (a killed export or mailer), or it is older than
// max_age seconds.
std::string StaleBusyReason(const std::string& busy_path, int64_t max_age);
// ClaimBusy after removing a stale .bsy; *removed tells why one was.
int ClaimBusyRemovingStale(const std::string& busy_path, int64_t max_age, std::string* removed);
// Whether a process id names no running process: none has it, or it is
// a zombie (killed, not reaped yet).
bool ProcessGone(long pid);
// A mailer killed during a call leaves its .csy, and the mailer calls the
// link no more while it is there: a stale one (by the rule of a .bsy) is
// removed. Returns why it was, or "" when none was removed.
std::string RemoveStaleCall(const std::string& call_path, int64_t max_age);
// The league's temporary files that a killed run left in an outbound (a
// packet or flow file's "<name>.tmp<pid>" whose process is gone) removed;
// their names.
std::vector<std::string> RemoveStaleOutboundTemps(const std::string& directory);
// The process id a .bsy holds (its first number), or 0.
long BusyOwner(std::string_view busy_text);

// The names of the regular files in a directory, sorted; none when it
// cannot be read (readable, when given, tells which).
std::vector<std::string> FilesIn(const std::string& directory, bool* readable = nullptr);
