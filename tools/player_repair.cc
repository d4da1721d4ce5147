#include "tools/player_repair.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <vector>

#include "platform/files.h"
#include "records/bulletins.h"
#include "records/names.h"
#include "records/score_file.h"
#include "tools/cp437_text.h"

namespace {

// Writes the changed record back over its own bytes: the rest of the file,
// a short file's partial last record included, stays byte for byte as it was.
void PutRecord(std::string& bytes, int slot, const Player& p) {
  bytes.replace(static_cast<size_t>(slot) * kPlayerRecordSize, kPlayerRecordSize, EncodePlayer(p));
}

bool ToCp437(const std::string& utf8, std::string& out, std::string& message) {
  int bad_column = 0;
  if (SourceToCp437(utf8, out, bad_column)) return true;
  message = "\"" + utf8 + "\": character " + std::to_string(bad_column) +
            " is not in code page 437";
  return false;
}

std::string Shown(const std::string& cp437) { return "\"" + Cp437ToSource(cp437) + "\""; }

// The file's bytes under the lock the caller holds, and the one in-use slot
// the name finds. False with the message when there is none, or several.
bool FindOne(const std::string& path, const std::string& name, std::string& bytes,
             ScoreImage& image, int& slot, std::string& message) {
  if (!ReadPlayerFileForTool(path, bytes, message)) return false;
  int present = 0;
  image = ScoreImageFromBytes(bytes, &present);
  std::string wanted = ComparableName(name);
  std::vector<int> found;
  for (int s = 1; s < present && s <= kPlayerSlots; ++s)
    if (SlotInUse(image, s) && ComparableName(image[s].virus_name.Get()) == wanted)
      found.push_back(s);
  if (found.empty()) {
    message = "no virus in use is called " + Shown(name) + " in " + path;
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

bool Replace(const std::string& path, const std::string& bytes, std::string& message) {
  if (int error = ReplaceFile(path, bytes)) {
    message = path + ": cannot write: " + IoErrorReason(error);
    return false;
  }
  return true;
}

// The game directory's top list bulletins show the repair at once, not
// only after the next save (a deleted cheater leaves the BBS's bulletin
// now). Called under the scores.dat lock, so a node's save cannot be
// overwritten by this older picture. A player file with no bulletins
// folder beside it (a copy being mended) gets none.
void RefreshTopBulletins(const std::string& scores_path, const std::string& bytes,
                         std::string& message) {
  size_t slash = scores_path.rfind('/');
  std::string folder =
      (slash == std::string::npos ? "" : scores_path.substr(0, slash + 1)) + kBulletinDir;
  struct stat st;
  if (stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return;
  if (int error = WriteTopBulletins(folder, ScoreImageFromBytes(bytes)))
    message += "; " + folder + "/top.* not rewritten: " + IoErrorReason(error);
}

}  // namespace

bool ReadPlayerFileForTool(const std::string& scores_path, std::string& bytes,
                           std::string& message) {
  int64_t size = 0;
  if (ReadScoreBytes(scores_path, bytes, size)) return true;
  if (errno == EFBIG) {
    message = "bad game file: " + OversizedScoresText(scores_path, size);
  } else {
    message = scores_path + ": cannot read: " + IoErrorReason(errno);
  }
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
  FileLock lock(scores_path);
  std::string bytes;
  ScoreImage image;
  int slot = 0;
  if (!FindOne(scores_path, old_cp437, bytes, image, slot, message)) return false;
  const Player& p = image[slot];
  verdict = JudgeVirusName(new_cp437, image, p.handle.Get());
  if (verdict != NameVerdict::kAccepted) {
    message = "refused " + Shown(new_cp437) + ": " + NameVerdictText(verdict);
    return false;
  }
  Player renamed = p;
  renamed.virus_name.Set(new_cp437);
  PutRecord(bytes, slot, renamed);
  if (!Replace(scores_path, bytes, message)) return false;
  message = "renamed " + Shown(p.virus_name.Get()) + " (slot " + std::to_string(slot) +
            ", handle " + Shown(p.handle.Get()) + ") to " + Shown(new_cp437);
  RefreshTopBulletins(scores_path, bytes, message);
  return true;
}

bool DeleteVirus(const std::string& scores_path, const std::string& name,
                 std::string& message) {
  std::string cp437;
  if (!ToCp437(name, cp437, message)) return false;
  FileLock lock(scores_path);
  std::string bytes;
  ScoreImage image;
  int slot = 0;
  if (!FindOne(scores_path, cp437, bytes, image, slot, message)) return false;
  Player deleted = image[slot];
  deleted.slot_free = 1;
  PutRecord(bytes, slot, deleted);
  if (!Replace(scores_path, bytes, message)) return false;
  const Player& p = image[slot];
  message = "deleted " + Shown(p.virus_name.Get()) + " (slot " + std::to_string(slot) +
            ", handle " + Shown(p.handle.Get()) + ")";
  RefreshTopBulletins(scores_path, bytes, message);
  return true;
}
