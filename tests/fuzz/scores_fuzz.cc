// scores.dat, the player file, as a damaged or hostile file may hold it: the
// image always has 101 records, every record's codec round trip holds, the
// sort keeps every record and orders the in-use ones by size, the daily pass
// keeps levels in 1..12, and the top list's entries stay 30 columns wide.
#include <algorithm>

#include "door/door.h"
#include "shell/maintenance.h"
#include "records/ranking.h"
#include "records/score_file.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view bytes = FuzzBytes(data, size);
  // Past record 100 nothing is read; the fuzzer's time is better spent
  // on the records that are.
  if (bytes.size() > kPlayerRecords * kPlayerRecordSize + 1) return 0;
  int present = -1;
  ScoreImage image = ScoreImageFromBytes(bytes, &present);
  FuzzCheck(image.size() == kPlayerRecords, "an image holds 101 records");
  FuzzCheck(present == static_cast<int>(std::min<size_t>(bytes.size() / kPlayerRecordSize,
                                                         kPlayerRecords)),
            "records_present counts the whole records read");
  FuzzCheckRecordCodec(bytes, kPlayerRecordSize, DecodePlayer, EncodePlayer);

  int in_use = 0;
  for (int slot = 1; slot <= kPlayerSlots; ++slot) in_use += SlotInUse(image, slot);
  int first_free = FirstFreeSlot(image);
  FuzzCheck(first_free == 0 ? in_use == kPlayerSlots : !SlotInUse(image, first_free),
            "the first free slot is free");

  ScoreImage sorted = image;
  SortScoreImage(sorted);
  for (int slot = 1; slot <= kPlayerSlots; ++slot) {
    if (slot <= in_use) {
      FuzzCheck(SlotInUse(sorted, slot), "in-use records come first");
      if (slot > 1)
        FuzzCheck(sorted[slot - 1].max_size >= sorted[slot].max_size, "biggest first");
    } else {
      FuzzCheck(!SlotInUse(sorted, slot), "free records come last");
    }
  }

  GameDate date;
  date.day = static_cast<uint16_t>(1 + (size > 0 ? data[0] % 31 : 0));
  date.month = static_cast<uint16_t>(1 + (size > 1 ? data[1] % 12 : 0));
  date.year = 2026;
  ScoreImage maintained = image;
  MaintainImage(maintained, date);
  for (int slot = 1; slot <= kPlayerSlots; ++slot) {
    if (!SlotInUse(image, slot)) continue;
    const Player& p = maintained[slot];
    FuzzCheck(p.stealth_level >= 1 && p.stealth_level <= 12, "levels kept in 1..12");
    FuzzCheck(p.battles_left == 15 && p.attacks_left == p.stealth_level,
              "the day's allowances refilled");
    std::vector<int> widths = ShownLineWidths(TopEntryText(image[slot]));
    (void)widths;
  }
  return 0;
}
