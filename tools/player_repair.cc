#include "tools/player_repair.h"

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <vector>

#include "platform/files.h"
#include "records/names.h"
#include "records/score_file.h"
#include "records/score_store.h"
#include "tools/cp437_text.h"

namespace {

bool ToCp437(const std::string& utf8, std::string& out, std::string& message) {
  int64_t bad_column = 0;
  if (SourceToCp437(utf8, out, bad_column)) return true;
  message = "\"" + utf8 + "\": character " + std::to_string(bad_column) +
            " is not in code page 437";
  return false;
}

std::string Shown(const std::string& cp437) { return "\"" + Cp437ToSource(cp437) + "\""; }

// The one in-use slot of the store's file the name finds. False with the
// message when there is none, or several.
bool FindOne(const ScoreFile& file, const std::string& name, int& slot, std::string& message) {
  std::string wanted = ComparableName(name);
  std::vector<int> found;
  for (int s = 1; s <= kPlayerSlots; ++s)
    if (SlotOnFile(file, s) && SlotInUse(file.image, s) &&
        ComparableName(file.image[s].virus_name.Get()) == wanted)
      found.push_back(s);
  if (found.empty()) {
    message = "no virus in use is called " + Shown(name) + " in " + file.path;
    return false;
  }
  if (found.size() > 1) {
    message = std::to_string(found.size()) + " viruses are called " + Shown(name) + " (slots";
    for (int s : found) message += " " + std::to_string(s);
    message += "); nothing changed";
    return false;
  }
  slot = found[0];
  return true;
}

// A read failure's line, as ReadPlayerFileForTool says it.
std::string CannotReadText(const std::string& path, int error, int64_t size) {
  if (error == EFBIG) return "bad game file: " + OversizedScoresText(path, size);
  return path + ": cannot read: " + IoErrorReason(error);
}

// The end of a repair's store: what went wrong with the file, else the
// repair's own message. The game directory's top list bulletins show the
// repair at once, not only after the next save (a deleted cheater leaves
// the BBS's bulletin now); the store rewrote them, and says so when it
// could not.
bool Finish(const std::string& path, const StoreReport& report, bool done,
            std::string& message) {
  if (report.error != 0) {
    message = report.existed ? path + ": cannot write: " + IoErrorReason(report.error)
                             : CannotReadText(path, report.error, report.size);
    return false;
  }
  if (done && report.bulletin_error != 0) {
    message += "; " + BulletinFolderOf(path) + "/top.* not rewritten: " +
               IoErrorReason(report.bulletin_error);
  }
  return done;
}

}  // namespace

bool ReadPlayerFileForTool(const std::string& scores_path, std::string& bytes,
                           std::string& message) {
  int64_t size = 0;
  if (ReadScoreBytes(scores_path, bytes, size)) return true;
  message = CannotReadText(scores_path, errno, size);
  return false;
}

bool RenameVirus(const std::string& scores_path, const std::string& name,
                 const std::string& new_name, std::string& message) {
  std::string old_cp437, new_cp437;
  if (!ToCp437(name, old_cp437, message) || !ToCp437(new_name, new_cp437, message))
    return false;
  // Judged without the file first, so a bad name is refused whatever the
  // file holds; then against every other stored name under the lock.
  NameVerdict verdict = JudgeNameText(new_cp437);
  if (verdict != NameVerdict::kAccepted) {
    message = "refused " + Shown(new_cp437) + ": " + NameVerdictText(verdict);
    return false;
  }
  bool done = false;
  StoreReport report = ChangeScoreFileAt(scores_path, [&](ScoreFile& file) {
    int slot = 0;
    if (!FindOne(file, old_cp437, slot, message)) return;
    const Player& p = file.image[slot];
    NameVerdict taken = JudgeVirusName(new_cp437, file.image, p.handle.Get());
    if (taken != NameVerdict::kAccepted) {
      message = "refused " + Shown(new_cp437) + ": " + NameVerdictText(taken);
      return;
    }
    message = "renamed " + Shown(p.virus_name.Get()) + " (slot " + std::to_string(slot) +
              ", handle " + Shown(p.handle.Get()) + ") to " + Shown(new_cp437);
    Player renamed = p;
    renamed.virus_name.Set(new_cp437);
    PutRecord(file, slot, renamed);
    done = true;
  });
  return Finish(scores_path, report, done, message);
}

bool DeleteVirus(const std::string& scores_path, const std::string& name,
                 std::string& message) {
  std::string cp437;
  if (!ToCp437(name, cp437, message)) return false;
  bool done = false;
  StoreReport report = ChangeScoreFileAt(scores_path, [&](ScoreFile& file) {
    int slot = 0;
    if (!FindOne(file, cp437, slot, message)) return;
    Player deleted = file.image[slot];
    message = "deleted " + Shown(deleted.virus_name.Get()) + " (slot " + std::to_string(slot) +
              ", handle " + Shown(deleted.handle.Get()) + ")";
    deleted.slot_free = 1;
    PutRecord(file, slot, deleted);
    done = true;
  });
  return Finish(scores_path, report, done, message);
}
