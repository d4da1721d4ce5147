// league.toml: the sysop's description of this board's place in a league
// of boards that exchange packets over FTN mail (a mailer such as binkd
// carries the files between the outbound and the other board's inbound).
//
//   board = "Board A"
//   address = "2:100/1"
//   outbound = "/var/spool/binkd/outbound"
//   inbound = "/var/spool/binkd/inbound"
//   hub = false             # optional: true makes this board the league's hub
//   busy_age = 43200        # optional: seconds after which a .bsy is stale
//   [[link]]
//   address = "2:100/2"
//   name = "Board B"        # optional: mail can reach it before its first packet
//   secret = "..."          # optional: the same text on both boards signs packets
//   hub = true              # optional: the link is the hub this board hears the league through
//
// The file is outside input: it is bounded, checked whole, and any fault is
// one clear message and no league.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

inline const char kLeagueConfigFile[] = "league.toml";

// An FTN address zone:net/node. Points are refused: a point has no
// outbound of its own in the form the mailer reads here.
struct FtnAddress {
  uint16_t zone = 0, net = 0, node = 0;
  bool operator==(const FtnAddress&) const = default;
};

struct LeagueLink {
  FtnAddress address;
  std::string name;    // optional board name given by the sysop ("" when none)
  std::string secret;  // optional: packets both ways carry an HMAC under it
  bool hub = false;    // the league's hub: its forwarded boards are taken too
};

struct LeagueConfig {
  std::string board;
  FtnAddress address;
  std::string outbound, inbound;
  bool hub = false;  // this board forwards every board's section and mail
  // A .bsy older than this many seconds is a session that died, whoever
  // holds it (binkd's kill-old-bsy in spirit).
  int64_t busy_age = 12 * 3600;
  std::vector<LeagueLink> links;
};

// The bounds of a link's secret: long enough that it cannot be guessed.
constexpr size_t kMinLinkSecretLength = 16;
constexpr size_t kMaxLinkSecretLength = 255;

// The longest board name, and the other bounds of the file.
constexpr size_t kMaxBoardNameLength = 30;
constexpr size_t kMaxLeagueConfigBytes = 64 * 1024;
constexpr size_t kMaxLeagueLinks = 100;
constexpr size_t kMaxLeaguePathLength = 1024;

// "2:100/1" (".0" as a point is taken as no point). False for anything
// else, a point included; error says why.
bool ParseFtnAddress(std::string_view text, FtnAddress* address, std::string* error);
std::string FtnAddressText(const FtnAddress& address);

// Whether a board name may be used: 1 to 30 characters, printable ASCII,
// no colour code characters ("|", "`"), no "@" (it splits NAME@BOARD), no
// blank at either end.
bool ValidBoardName(std::string_view name);

// Board names are matched without regard to letter case.
bool SameBoardName(std::string_view a, std::string_view b);

// Reads a league.toml's bytes. False with a one-line reason when anything
// is wrong; config is then untouched.
bool ParseLeagueConfig(std::string_view bytes, LeagueConfig* config, std::string* error);

// Reads league.toml in the current directory. found is false when there is
// no such file (no league, no fault).
bool LoadLeagueConfig(LeagueConfig* config, bool* found, std::string* error);

// The link with this address, or nullptr.
const LeagueLink* FindLink(const LeagueConfig& config, const FtnAddress& address);
