#include "records/score_file.h"

#include <cerrno>

#include "door/sysop_log.h"
#include "platform/files.h"
#include "records/le_fields.h"

namespace {
// The program is one visit, so once a visit is once a run.
bool damaged_scores_logged = false;
}  // namespace

void NoteDamagedScores(int64_t size) {
  if (damaged_scores_logged) return;
  damaged_scores_logged = true;
  LogEvent(std::string("bad game file: ") + kScoresFile + " holds " + std::to_string(size) +
           " bytes, not " + std::to_string(kPlayerRecords) + " records of " +
           std::to_string(kPlayerRecordSize));
}

void ForgetDamagedScoresNoteForTest() { damaged_scores_logged = false; }

std::string OversizedScoresText(const std::string& name, int64_t size) {
  const std::string whole = std::to_string(kScoresFileSize);
  return name + " holds " + std::to_string(size) + " bytes, more than its " +
         std::to_string(kPlayerRecords) + " records (" + whole +
         " bytes); keep a copy and cut it with truncate -s " + whole + " " + name;
}

bool ReadScoreBytes(const std::string& name, std::string& bytes, int64_t& size) {
  size = 0;
  if (!ReadFileHead(name, kScoresFileSize, bytes, &size)) return false;
  if (size > kScoresFileSize) {
    bytes.clear();
    errno = EFBIG;
    return false;
  }
  return true;
}

Player FreePlayer() {
  Player p = BlankPlayer();
  p.slot_free = 1;
  return p;
}

ScoreImage BlankScoreImage() { return ScoreImage(kPlayerRecords, FreePlayer()); }

ScoreImage ScoreImageFromBytes(std::string_view bytes, int* records_present) {
  ScoreImage image = BlankScoreImage();
  size_t whole = bytes.size() / kPlayerRecordSize;
  if (whole > static_cast<size_t>(kPlayerRecords)) whole = kPlayerRecords;
  for (size_t i = 0; i < whole; ++i)
    image[i] = DecodePlayer(bytes.substr(i * kPlayerRecordSize, kPlayerRecordSize));
  if (records_present) *records_present = static_cast<int>(whole);
  return image;
}

bool LoadScoreImage(ScoreImage& image, int* records_present) {
  image = BlankScoreImage();
  if (records_present) *records_present = 0;
  // Bytes past record 100 are never read. A file longer than its 101
  // records is damaged in a way the game cannot judge (a copy gone wrong,
  // another program's file), so it is left as it is for the sysop: the
  // visit ends before anything could store over it.
  std::string bytes;
  int64_t size = 0;
  if (!ReadScoreBytes(kScoresFile, bytes, size)) {
    const int error = errno;  // the log's own file work may change errno
    if (error == ENOENT) return false;
    if (error == EFBIG) LogEvent("bad game file: " + OversizedScoresText(kScoresFile, size));
    FatalIoError(error, kScoresFile);
  }
  if (size != kScoresFileSize) NoteDamagedScores(size);
  image = ScoreImageFromBytes(bytes, records_present);
  return true;
}

bool SlotInUse(const ScoreImage& image, int slot) {
  return slot >= 1 && slot <= kPlayerSlots &&
         slot < static_cast<int>(image.size()) && image[slot].slot_free == 0;
}

int FirstFreeSlot(const ScoreImage& image) {
  for (int slot = 1; slot <= kPlayerSlots; ++slot)
    if (!SlotInUse(image, slot)) return slot;
  return 0;
}

int SlotOfHandle(const ScoreImage& image, const std::string& handle) {
  int found = 0;
  for (int slot = 1; slot <= kPlayerSlots; ++slot)
    if (SlotInUse(image, slot) && image[slot].handle.Get() == handle)
      found = slot;
  return found;
}
