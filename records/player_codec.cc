// The Player record's 815 bytes in scores.dat, field by field: each field
// follows the one before it with no gap, integers little-endian.
#include "records/le_fields.h"
#include "records/player.h"

namespace {

// Turns one stored player record into a Player and back. The offsets form a chain, each built from
// the one before plus that field's width, and both functions use them, so reading and writing
// agree on where a field lies. ScoreImageFromBytes cuts the file into slices and hands each to
// DecodePlayer; WriteScoreImage passes EncodePlayer to EncodeRecords for the way out.
constexpr size_t kHandleAt = 0;
// A string field takes its length byte plus 255 of text, 256 in all, so this one starts at 256 and
// the next at 512.
constexpr size_t kVirusNameAt = kHandleAt + kPStringWidth<255>;
constexpr size_t kReserved512At = kVirusNameAt + kPStringWidth<255>;
// Taking sizeof of the reserved arrays ties the layout to Player: resizing one there moves every
// later offset here.
constexpr size_t kGenderAt = kReserved512At + sizeof(Player::reserved_512);
constexpr size_t kReserved769At = kGenderAt + 1;
constexpr size_t kAttacksLeftAt = kReserved769At + sizeof(Player::reserved_769);
constexpr size_t kReserved772At = kAttacksLeftAt + 1;
constexpr size_t kSizeAt = kReserved772At + sizeof(Player::reserved_772);
constexpr size_t kFilesInfectedAt = kSizeAt + 4;
constexpr size_t kReserved785At = kFilesInfectedAt + 4;
constexpr size_t kPodsAt = kReserved785At + sizeof(Player::reserved_785);
constexpr size_t kLastDayAt = kPodsAt + 2;
constexpr size_t kLastMonthAt = kLastDayAt + 2;
constexpr size_t kLastYearAt = kLastMonthAt + 2;
constexpr size_t kQuizTodayAt = kLastYearAt + 2;
constexpr size_t kFlirtedTodayAt = kQuizTodayAt + 1;
constexpr size_t kDeadAt = kFlirtedTodayAt + 1;
constexpr size_t kSlotFreeAt = kDeadAt + 1;
constexpr size_t kRiddleTodayAt = kSlotFreeAt + 1;
constexpr size_t kMaxSizeAt = kRiddleTodayAt + 1;
constexpr size_t kReserved804At = kMaxSizeAt + 4;
constexpr size_t kTeamAt = kReserved804At + sizeof(Player::reserved_804);
constexpr size_t kChildrenAt = kTeamAt + 1;
constexpr size_t kCharmAt = kChildrenAt + 1;
constexpr size_t kMaintainedDayAt = kCharmAt + 1;
constexpr size_t kMutationAt = kMaintainedDayAt + 1;
constexpr size_t kBattlesLeftAt = kMutationAt + 1;
constexpr size_t kStealthLevelAt = kBattlesLeftAt + 1;
// Stops the build when a width changes: the last byte sits at 814, and 814 + 1 = 815. It cannot
// notice two fields of equal width changing places, which would misread existing files.
static_assert(kStealthLevelAt + 1 == kPlayerRecordSize, "the fields fill the record");

}  // namespace

// Offsets count from the start of the slice, so bytes must begin at a record boundary. A new field
// needs an offset, a line here and one in EncodePlayer.
Player DecodePlayer(std::string_view bytes) {
  Player p;
  p.handle = GetPString<255>(bytes, kHandleAt);
  p.virus_name = GetPString<255>(bytes, kVirusNameAt);
  // Reserved bytes are carried along so that loading and saving a record keeps their contents.
  GetBytes(bytes, kReserved512At, p.reserved_512);
  p.gender = static_cast<char>(GetU8(bytes, kGenderAt));
  GetBytes(bytes, kReserved769At, p.reserved_769);
  p.attacks_left = GetU8(bytes, kAttacksLeftAt);
  GetBytes(bytes, kReserved772At, p.reserved_772);
  p.size = GetI32(bytes, kSizeAt);
  p.files_infected = GetI32(bytes, kFilesInfectedAt);
  GetBytes(bytes, kReserved785At, p.reserved_785);
  // Unsigned 16 bits, 0 to 65535: the bytes 2C 01 read as 44 + 1 * 256 = 300.
  p.pods = GetU16(bytes, kPodsAt);
  p.last_day = GetU16(bytes, kLastDayAt);
  p.last_month = GetU16(bytes, kLastMonthAt);
  p.last_year = GetU16(bytes, kLastYearAt);
  p.quiz_today = GetU8(bytes, kQuizTodayAt);
  p.flirted_today = GetU8(bytes, kFlirtedTodayAt);
  p.dead = GetU8(bytes, kDeadAt);
  // 0 marks a slot in use; SlotInUse and the ranking sort both test for exactly that.
  p.slot_free = GetU8(bytes, kSlotFreeAt);
  p.riddle_today = GetU8(bytes, kRiddleTodayAt);
  p.max_size = GetI32(bytes, kMaxSizeAt);
  GetBytes(bytes, kReserved804At, p.reserved_804);
  p.team = GetU8(bytes, kTeamAt);
  p.children = GetU8(bytes, kChildrenAt);
  p.charm = GetU8(bytes, kCharmAt);
  p.maintained_day = GetU8(bytes, kMaintainedDayAt);
  p.mutation = GetU8(bytes, kMutationAt);
  p.battles_left = GetU8(bytes, kBattlesLeftAt);
  p.stealth_level = GetU8(bytes, kStealthLevelAt);
  return p;
}

std::string EncodePlayer(const Player& p) {
  // Sized in full first, since the puts write at fixed offsets. Zero bytes are ordinary content
  // here, so the result must be handled by its size and not as a C string.
  std::string b(kPlayerRecordSize, '\0');
  PutPString(b, kHandleAt, p.handle);
  PutPString(b, kVirusNameAt, p.virus_name);
  PutBytes(b, kReserved512At, p.reserved_512);
  // The cast mirrors the one in DecodePlayer, so a byte above 127 survives even where char is
  // signed.
  PutU8(b, kGenderAt, static_cast<uint8_t>(p.gender));
  PutBytes(b, kReserved769At, p.reserved_769);
  PutU8(b, kAttacksLeftAt, p.attacks_left);
  PutBytes(b, kReserved772At, p.reserved_772);
  PutI32(b, kSizeAt, p.size);
  PutI32(b, kFilesInfectedAt, p.files_infected);
  PutBytes(b, kReserved785At, p.reserved_785);
  PutU16(b, kPodsAt, p.pods);
  PutU16(b, kLastDayAt, p.last_day);
  PutU16(b, kLastMonthAt, p.last_month);
  PutU16(b, kLastYearAt, p.last_year);
  PutU8(b, kQuizTodayAt, p.quiz_today);
  PutU8(b, kFlirtedTodayAt, p.flirted_today);
  PutU8(b, kDeadAt, p.dead);
  PutU8(b, kSlotFreeAt, p.slot_free);
  PutU8(b, kRiddleTodayAt, p.riddle_today);
  PutI32(b, kMaxSizeAt, p.max_size);
  PutBytes(b, kReserved804At, p.reserved_804);
  PutU8(b, kTeamAt, p.team);
  PutU8(b, kChildrenAt, p.children);
  PutU8(b, kCharmAt, p.charm);
  PutU8(b, kMaintainedDayAt, p.maintained_day);
  PutU8(b, kMutationAt, p.mutation);
  PutU8(b, kBattlesLeftAt, p.battles_left);
  PutU8(b, kStealthLevelAt, p.stealth_level);
  return b;
}
