#include "tools/data_dir.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>

#include "combat/target.h"
#include "platform/files.h"
#include "tools/data_files.h"

namespace {

// An empty directory means the current one; joining it with a slash would point at the root
// instead.
std::string Join(const std::string& dir, const std::string& name) {
  return dir.empty() ? name : dir + "/" + name;
}

// The directory's files of one naming scheme, by installed name.
template <typename Classifier>
std::map<std::string, std::string> FilesOf(const std::string& dir, Classifier classify) {
  std::map<std::string, std::string> found;
  std::error_code ec;
  // With ec given, a directory that is missing or cannot be opened gives an empty loop instead of
  // an exception, so callers see it as holding no files.
  for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
    if (!entry.is_regular_file(ec)) continue;
    std::string name = entry.path().filename().string();
    DataFile kind = classify(name);
    // The key is the installed name whichever classifier is used: a source riddles.toml is stored
    // as riddles.dat -> riddles.toml. Numbers with leading zeros are not classified, so
    // level01.toml cannot compete with level1.toml for a key.
    if (kind.kind != DataKind::kNone) found[InstalledName(kind)] = name;
  }
  return found;
}

// Reads a source or an installed file of a kind, at most limit bytes: a
// bigger one is refused by its size, having cost no more than the limit.
bool ReadBounded(const std::string& path, size_t limit, const char* what, std::string& bytes,
                 std::string& message) {
  int64_t size = 0;
  // Asks for one byte past the limit but judges by size. For a laugh source the limit is 8388608:
  // a file of exactly that size passes, one of 8388609 is refused.
  if (!ReadFileHead(path, limit + 1, bytes, &size)) {
    message = path + ": cannot read: " + IoErrorReason(errno);
    return false;
  }
  if (size <= static_cast<int64_t>(limit)) return true;
  // The caller must not be left with the cut-off head of a file that was too big.
  bytes.clear();
  message = path + ": holds " + std::to_string(size) + " bytes, more than " + what + " (at most " +
            std::to_string(limit) + ")";
  return false;
}

bool ReadSource(const std::string& path, DataFile kind, std::string& text, std::string& message) {
  return ReadBounded(path, SourceByteLimit(kind.kind), "a source of its kind may hold", text, message);
}

std::string WriteError(const std::string& path, int error_number) {
  return path + ": cannot write: " + IoErrorReason(error_number);
}

// What stands where a regular file was wanted, as a refusal names it.
const char* KindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "a directory";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISSOCK(mode)) return "a socket";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  return "no regular file";
}

// The output files of a directory command, each checked before any is
// written, so that one refused destination leaves all of them as they were.
bool CheckOutputs(const std::vector<std::string>& paths, std::vector<std::string>& targets,
                  std::vector<std::string>& messages) {
  // targets stays index for index with paths, refused entries included, and the loop goes on after
  // a refusal so that one run reports them all.
  targets.assign(paths.size(), "");
  bool ok = true;
  for (size_t i = 0; i < paths.size(); ++i) {
    std::string message;
    if (!OutputTarget(paths[i], targets[i], message)) {
      messages.push_back(message);
      ok = false;
    }
  }
  return ok;
}

}  // namespace

// Finds the file a write to path must really replace. target is path itself, or the resolved file
// when path is a link; messages keep naming path, which is what the user typed. Nothing is created
// or opened here.
bool OutputTarget(const std::string& path, std::string& target, std::string& message) {
  target = path;
  struct stat st;
  // lstat, not stat, so that a link is seen as a link. A path whose parent directory is missing
  // also gives ENOENT and is accepted.
  if (::lstat(path.c_str(), &st) != 0) {
    if (errno == ENOENT) return true;  // made afresh
    message = WriteError(path, errno);
    return false;
  }
  std::string via;
  if (S_ISLNK(st.st_mode)) {
    // The sysop named the link, so its file is the one meant: that file is
    // replaced and the link stays. A link to nothing is refused rather than
    // guessed at.
    char* resolved = ::realpath(path.c_str(), nullptr);
    if (resolved == nullptr) {
      message = path + ": cannot write: a link that leads to no file (" + IoErrorReason(errno) +
                "); nothing written";
      return false;
    }
    target = resolved;
    std::free(resolved);
    // Refills st, which still describes the link, so that the regular file test below judges the
    // file behind it.
    if (::stat(target.c_str(), &st) != 0) {
      message = WriteError(path, errno);
      return false;
    }
    via = "leads to " + target + ", ";
  }
  if (S_ISREG(st.st_mode)) return true;
  // Replacing it would put a regular file in place of a device or a FIFO
  // (run as root, /dev/null itself); writing into it is no compile either.
  message = path + ": cannot write: " + via + KindOf(st.st_mode) +
            ", not a regular file; nothing written";
  return false;
}

// Checks and replaces a single output. ReplaceFile returns 0 on success and otherwise the error
// number that goes into the message.
bool WriteOutputFile(const std::string& path, std::string_view bytes, std::string& message) {
  std::string target;
  if (!OutputTarget(path, target, message)) return false;
  if (int e = ReplaceFile(target, bytes)) {
    message = WriteError(path, e);
    return false;
  }
  return true;
}

// The least a source directory must supply. Of the numbered text files only zel-scr.1 is required;
// others, such as zel-scr.7, are compiled when present.
std::vector<std::string> RequiredGameData() {
  std::vector<std::string> names;
  for (int level = 1; level <= kStealthLevels; ++level) names.push_back(LevelFileName(level));
  for (const char* name : {"riddles.dat", "laugh.dat", "instruct.doc", "zel-scr.1"}) names.push_back(name);
  return names;
}

// Runs in stages: find what is missing, compile everything in memory, check the outputs, then
// write. messages must be empty on entry, since any entry in it counts as a failure before the
// writing stage.
bool CompileDirectory(const std::string& source_dir, const std::string& out_dir,
                      std::vector<std::string>& messages) {
  std::error_code ec;
  if (!std::filesystem::is_directory(source_dir, ec)) {
    messages.push_back(source_dir + ": not a directory");
    return false;
  }
  std::map<std::string, std::string> sources = FilesOf(source_dir, ClassifySource);
  for (const std::string& needed : RequiredGameData()) {
    if (!sources.count(needed)) {
      // Names the source the user has to add, by going back from the installed name: riddles.dat
      // is classified as riddles and reported as riddles.toml.
      messages.push_back(Join(source_dir, SourceName(ClassifyInstalled(needed))) +
                         ": missing (the game needs " + needed + ")");
    }
  }
  std::map<std::string, std::string> compiled;
  for (const auto& [installed, source_name] : sources) {
    std::string path = Join(source_dir, source_name);
    std::string text, bytes, message;
    if (!ReadSource(path, ClassifySource(source_name), text, message)) {
      messages.push_back(message);
      // Carries on so that the errors of all sources are reported together; the test after the
      // loop stops the writing.
      continue;
    }
    DataError error;
    if (!CompileSource(ClassifySource(source_name), text, path, bytes, error)) {
      messages.push_back(FormatDataError(error));
      continue;
    }
    compiled[installed] = bytes;
  }
  if (!messages.empty()) return false;
  std::vector<std::string> paths, targets;
  for (const auto& entry : compiled) paths.push_back(Join(out_dir, entry.first));
  if (!CheckOutputs(paths, targets, messages)) return false;
  // Comes after the checks, so a refused output does not leave a new directory behind.
  std::filesystem::create_directories(out_dir, ec);
  size_t i = 0;
  for (const auto& entry : compiled) {
    // i follows the map's order, the same order in which paths was filled. The first failed write
    // ends the loop, and files replaced before it stay replaced.
    if (int e = ReplaceFile(targets[i], entry.second)) {
      messages.push_back(WriteError(paths[i], e));
      return false;
    }
    ++i;
  }
  return true;
}

bool CompileOneFile(const std::string& source_path, const std::string& out_path,
                    std::string& message) {
  DataFile kind = ClassifySource(source_path);
  std::string text, bytes;
  // A name of no known kind has a limit of 0, so reading it would complain about size. It goes to
  // CompileSource unread instead.
  if (kind.kind != DataKind::kNone && !ReadSource(source_path, kind, text, message)) return false;
  DataError error;
  if (!CompileSource(kind, text, source_path, bytes, error)) {
    message = FormatDataError(error);
    return false;
  }
  return WriteOutputFile(out_path, bytes, message);
}

bool DecompileOneFile(const std::string& installed_path, std::string& source,
                      std::string& message) {
  DataFile kind = ClassifyInstalled(installed_path);
  std::string bytes, error;
  if (kind.kind != DataKind::kNone &&
      !ReadBounded(installed_path, InstalledByteLimit(kind.kind), "the game reads of it", bytes,
                   message)) {
    return false;
  }
  if (!DecompileFile(kind, bytes, source, error)) {
    message = installed_path + ": " + error;
    return false;
  }
  return true;
}

// Unlike compiling, each file stands alone here: one that is kept, unreadable or damaged is
// reported and skipped while the rest are still written. The result is true only if every file was
// written.
bool DecompileDirectory(const std::string& game_dir, const std::string& source_dir,
                        bool overwrite, std::vector<std::string>& messages) {
  std::map<std::string, std::string> installed = FilesOf(game_dir, ClassifyInstalled);
  if (installed.empty()) {
    messages.push_back(game_dir + ": holds no game data files");
    return false;
  }
  // Every destination first: one that is no regular file stops them all.
  std::vector<std::string> paths, targets;
  for (const auto& entry : installed)
    paths.push_back(Join(source_dir, SourceName(ClassifyInstalled(entry.first))));
  if (!CheckOutputs(paths, targets, messages)) return false;
  std::error_code ec;
  std::filesystem::create_directories(source_dir, ec);
  bool ok = true;
  size_t i = 0;
  for (const auto& entry : installed) {
    const std::string& out_path = paths[i];
    // i advances here, ahead of the continue statements below, so a skipped file cannot shift the
    // later ones onto the wrong destination.
    const std::string& target = targets[i++];
    struct stat st;
    if (!overwrite && ::lstat(out_path.c_str(), &st) == 0) {
      messages.push_back(out_path + ": exists, kept (use -f to replace it)");
      ok = false;
      continue;
    }
    std::string source, message;
    if (!DecompileOneFile(Join(game_dir, entry.second), source, message)) {
      messages.push_back(message);
      ok = false;
      continue;
    }
    if (int e = ReplaceFile(target, source)) {
      messages.push_back(WriteError(out_path, e));
      ok = false;
    }
  }
  return ok;
}
