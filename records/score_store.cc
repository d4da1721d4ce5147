#include "records/score_store.h"

#include <sys/stat.h>

#include <cerrno>

#include "door/door.h"
#include "door/sysop_log.h"
#include "platform/files.h"
#include "records/bulletins.h"
#include "records/le_fields.h"
#include "records/names.h"

namespace {

FileIdentity IdentityOf(const std::string& path) {
  FileIdentity id;
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return id;
  id = {true, st.st_dev, st.st_ino, st.st_ctim};
  return id;
}

bool SameFile(const FileIdentity& a, const FileIdentity& b) {
  return a.known && b.known && a.device == b.device && a.inode == b.inode &&
         a.changed.tv_sec == b.changed.tv_sec && a.changed.tv_nsec == b.changed.tv_nsec;
}

// The bytes a store writes: every record, or for keep_length the file's own
// length (records decoded and encoded again keep their bytes, so only the
// changed ones differ).
std::string FileBytes(const ScoreFile& file) {
  std::string bytes = EncodeRecords(file.image, EncodePlayer);
  if (file.keep_length && file.existed) {
    bytes.resize(static_cast<size_t>(file.records_present) * kPlayerRecordSize);
    bytes += file.partial_tail;
  }
  return bytes;
}

// Whether the top list of the two images would differ: the same records
// in use in the same slots, with the same names, marks and sizes.
bool SameRanking(const ScoreImage& a, const ScoreImage& b) {
  for (int slot = 1; slot <= kPlayerSlots; ++slot) {
    const Player& x = a[slot];
    const Player& y = b[slot];
    if ((x.slot_free == 0) != (y.slot_free == 0)) return false;
    if (x.slot_free != 0) continue;
    bool x_unsaved = x.last_day == 0 && x.last_month == 0 && x.last_year == 0;
    bool y_unsaved = y.last_day == 0 && y.last_month == 0 && y.last_year == 0;
    if (x.max_size != y.max_size || x.dead != y.dead || x_unsaved != y_unsaved ||
        x.virus_name.Get() != y.virus_name.Get())
      return false;
  }
  return true;
}

enum class Mode { kGame, kTool };

// The store itself. The lock is held from the load to the replace; the
// bulletins are the caller's, after it.
StoreReport Store(const std::string& path, Mode mode, const ScoreChange& change,
                  FileIdentity& committed, const ScoreSnapshot* known) {
  StoreReport report;
  FileLock lock(path);
  std::string bytes;
  ScoreFile file;
  file.path = path;
  file.keep_length = mode == Mode::kTool;
  if (known && known->existed && SameFile(known->identity, IdentityOf(path))) {
    // Nothing replaced or changed the file since the lookup read it.
    file.existed = true;
    file.image = known->image;
    file.records_present = known->records_present;
  } else if (ReadScoreBytes(path, bytes, report.size)) {
    file.existed = true;
    // A file of the wrong size is the game's to note once a visit; the
    // tools keep it as it is.
    if (mode == Mode::kGame && report.size != kScoresFileSize) NoteDamagedScores(report.size);
  } else {
    const int error = errno;  // the log's own file work may change errno
    if (mode == Mode::kTool) {
      report.error = error;
      return report;
    }
    if (error != ENOENT) {
      if (error == EFBIG) LogEvent("bad game file: " + OversizedScoresText(path, report.size));
      FatalIoError(error, path);
    }
  }
  if (file.image.empty()) {
    file.image = ScoreImageFromBytes(bytes, &file.records_present);
    file.partial_tail = bytes.substr(static_cast<size_t>(file.records_present) * kPlayerRecordSize);
  }
  report.existed = file.existed;
  ScoreImage before = file.image;
  change(file);
  if (file.changed) {
    if (int error = ReplaceFile(path, FileBytes(file))) {
      if (mode == Mode::kGame) FatalIoError(error, path);
      report.error = error;
      return report;
    }
    report.written = true;
    report.ranking_changed = !file.existed || !SameRanking(before, file.image);
    committed = IdentityOf(path);
  }
  report.image = std::move(file.image);
  return report;
}

// The top list bulletins of a store that changed the ranking, after its
// lock: under the bulletins' own lock, so two nodes' pictures never mix,
// and from the file as it is then: a later store that replaced it may not
// have changed the ranking, and a picture older than the file is never
// the last one written. Returns 0 or the first error number met.
int RefreshTopBulletins(const std::string& path, const std::string& folder,
                        const ScoreImage& image, const FileIdentity& committed, Mode mode) {
  FileLock lock(folder);
  ScoreImage newest;
  const ScoreImage* shown = &image;
  if (!SameFile(committed, IdentityOf(path))) {
    std::string bytes;
    int64_t size = 0;
    if (!ReadScoreBytes(path, bytes, size)) return 0;  // the newer store's own to tell
    newest = ScoreImageFromBytes(bytes);
    shown = &newest;
  }
  if (mode == Mode::kGame) {
    UpdateTopBulletins(*shown);
    return 0;
  }
  return WriteTopBulletins(folder, *shown);
}

}  // namespace

FoundRecord FindVirusNamed(const ScoreImage& image, std::string_view name,
                           const std::string& own_handle) {
  std::string wanted = UpperCase(name);
  int found = 0;
  for (int slot = 1; slot <= kPlayerSlots; ++slot) {
    if (!SlotInUse(image, slot)) continue;
    if (!own_handle.empty() && image[slot].handle.Get() == own_handle) continue;
    if (ComparableName(image[slot].virus_name.Get()) == wanted) found = slot;
  }
  if (found == 0) return {};
  return {found, image[found]};
}

FoundRecord FindHandle(const ScoreImage& image, const std::string& handle) {
  int slot = SlotOfHandle(image, handle);
  if (slot == 0) return {};
  return {slot, image[slot]};
}

bool SlotOnFile(const ScoreFile& file, int slot) {
  return slot >= 1 && slot <= kPlayerSlots && slot < file.records_present;
}

void PutRecord(ScoreFile& file, int slot, const Player& record) {
  if (slot < 1 || slot > kPlayerSlots) return;
  file.image[slot] = record;
  file.changed = true;
}

ScoreSnapshot ReadScoreSnapshot() {
  ScoreSnapshot snapshot;
  FileIdentity before = IdentityOf(kScoresFile);
  snapshot.existed = LoadScoreImage(snapshot.image, &snapshot.records_present);
  FileIdentity after = IdentityOf(kScoresFile);
  if (SameFile(before, after)) snapshot.identity = after;
  return snapshot;
}

StoreReport ChangeScores(const ScoreChange& change, const ScoreSnapshot* known) {
  FileIdentity committed;
  StoreReport report = Store(kScoresFile, Mode::kGame, change, committed, known);
  if (report.ranking_changed)
    RefreshTopBulletins(kScoresFile, kBulletinDir, report.image, committed, Mode::kGame);
  return report;
}

std::string BulletinFolderOf(const std::string& path) {
  size_t slash = path.rfind('/');
  return (slash == std::string::npos ? "" : path.substr(0, slash + 1)) + kBulletinDir;
}

StoreReport ChangeScoreFileAt(const std::string& path, const ScoreChange& change) {
  FileIdentity committed;
  StoreReport report = Store(path, Mode::kTool, change, committed, nullptr);
  // A player file with no bulletins folder beside it (a copy being mended)
  // gets none.
  std::string folder = BulletinFolderOf(path);
  struct stat st;
  if (report.ranking_changed && ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
    report.bulletin_error = RefreshTopBulletins(path, folder, report.image, committed, Mode::kTool);
  return report;
}

void WriteScoreImage(const ScoreImage& image) {
  ChangeScores([&](ScoreFile& file) {
    file.image = image;
    file.image.resize(kPlayerRecords, FreePlayer());
    file.changed = true;
  });
}
