#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <map>
#include <new>
#include <vector>

namespace {

void DefaultReport(const std::string& line) {
  std::fprintf(stderr, "%s\n", line.c_str());
}

ssize_t SystemWrite(int fd, const void* data, size_t size) { return ::write(fd, data, size); }
int SystemSync(int fd) { return ::fsync(fd); }

void NoChange() {}

// Every step that changes a file on disk passes here first.
void Changing() { file_change_hook(); }

// Writes all the bytes; written (optional) receives how many went in.
int WriteAll(int fd, std::string_view bytes, size_t* written = nullptr) {
  size_t done = 0;
  int error = 0;
  while (done < bytes.size()) {
    Changing();
    ssize_t n = file_write_hook(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      error = errno;
      break;
    }
    done += static_cast<size_t>(n);
  }
  if (written) *written = done;
  return error;
}

struct HeldLock {
  int fd = -1;
  int depth = 0;
};
std::map<std::string, HeldLock>& HeldLocks() {
  static std::map<std::string, HeldLock> locks;
  return locks;
}

}  // namespace

void (*fatal_report_hook)(const std::string& line) = DefaultReport;
ssize_t (*file_write_hook)(int fd, const void* data, size_t size) = SystemWrite;
int (*file_sync_hook)(int fd) = SystemSync;
void (*file_change_hook)() = NoChange;
uint64_t file_bytes_read = 0;
void (*fatal_cleanup_hook)() = nullptr;

int OpenGameFile(const std::string& name, int flags, struct stat* opened) {
  // Non-blocking, so that a FIFO or a device in place of the file never
  // holds the open (a FIFO waits there for a writer for good). Only a
  // regular file is handed back, and its reads and writes ignore the flag,
  // so it stays set.
  int fd = ::open(name.c_str(), flags | O_NONBLOCK | O_CLOEXEC, 0644);
  if (fd < 0) {
    // A socket cannot be opened at all; it is no game file either.
    if (errno == ENXIO) errno = kNotRegularFile;
    return -1;
  }
  struct stat st;
  int error = 0;
  if (::fstat(fd, &st) != 0)
    error = errno;
  else if (S_ISDIR(st.st_mode))
    error = EISDIR;
  else if (!S_ISREG(st.st_mode))
    error = kNotRegularFile;
  if (error == 0) {
    if (opened) *opened = st;
    return fd;
  }
  ::close(fd);
  errno = error;
  return -1;
}

bool ReadFileHead(const std::string& name, size_t limit, std::string& out,
                  int64_t* file_size) {
  out.clear();
  struct stat st;
  int fd = OpenGameFile(name, O_RDONLY, &st);
  if (fd < 0) return false;
  auto fail = [fd](int error) {
    ::close(fd);
    errno = error;
    return false;
  };
  out.reserve(std::min<uint64_t>(limit, static_cast<uint64_t>(st.st_size)));
  char buffer[65536];
  while (out.size() < limit) {
    size_t want = std::min(sizeof buffer, limit - out.size());
    ssize_t n = ::read(fd, buffer, want);
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail(errno);
    }
    if (n == 0) break;
    file_bytes_read += static_cast<uint64_t>(n);
    out.append(buffer, static_cast<size_t>(n));
  }
  if (file_size) {
    int64_t size = static_cast<int64_t>(out.size());
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > size) size = st.st_size;
    *file_size = size;
  }
  ::close(fd);
  return true;
}

bool ReadWholeFile(const std::string& name, std::string& out) {
  return ReadFileHead(name, std::numeric_limits<size_t>::max(), out);
}

std::string TempFileName(const std::string& name, int pid) {
  return name + ".tmp" + std::to_string(pid);
}

std::string DirectoryOf(const std::string& name) {
  size_t slash = name.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return name.substr(0, slash);
}

int SyncDirectoryOf(const std::string& name) {
  std::string directory = DirectoryOf(name);
  int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return errno;
  int error = 0;
  if (file_sync_hook(fd) != 0) error = errno;
  ::close(fd);
  return error;
}

namespace {

// The temporary file of a replace, made afresh: a name already there (a
// planted link, a FIFO, what a crashed process of the same number left) is
// removed, never opened, so the bytes can only go into a new file of ours.
int CreateTemporary(const std::string& temp) {
  for (int attempt = 0; attempt < 3; ++attempt) {
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd >= 0 || errno != EEXIST) return fd;
    // unlink removes a link itself, not what it points at.
    if (::unlink(temp.c_str()) != 0 && errno != ENOENT) return -1;
  }
  errno = EEXIST;
  return -1;
}

int ReplaceThroughTemporary(const std::string& name, std::string_view bytes, bool flush) {
  std::string temp = TempFileName(name, ::getpid());
  Changing();
  int fd = CreateTemporary(temp);
  if (fd < 0) return errno;
  int error = WriteAll(fd, bytes);
  if (error == 0) Changing();
  if (error == 0 && flush && file_sync_hook(fd) != 0) error = errno;
  if (::close(fd) != 0 && error == 0) error = errno;
  if (error == 0) Changing();
  if (error == 0 && ::rename(temp.c_str(), name.c_str()) != 0) error = errno;
  if (error != 0) ::unlink(temp.c_str());
  if (error == 0) Changing();  // a crash just after the replace
  // The new name is only on disk once its directory is: without this a
  // power cut could bring back the old file after the caller was told the
  // new one is stored.
  if (error == 0 && flush) error = SyncDirectoryOf(name);
  return error;
}

}  // namespace

int ReplaceFile(const std::string& name, std::string_view bytes) {
  return ReplaceThroughTemporary(name, bytes, true);
}

int ReplaceFileUnflushed(const std::string& name, std::string_view bytes) {
  return ReplaceThroughTemporary(name, bytes, false);
}

int AppendToFile(const std::string& name, std::string_view bytes) {
  Changing();
  struct stat before;
  int fd = OpenGameFile(name, O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW, &before);
  if (fd < 0) return errno;
  // One write call: with O_APPEND the kernel places it whole at the end.
  // Should the disk fill up part way, the part that went in is cut off
  // again, so the file never ends in half a line that the next append
  // would be glued onto. Only when the file ends with that part: a writer
  // that appends without the lock may have added its own bytes since.
  size_t written = 0;
  int error = WriteAll(fd, bytes, &written);
  struct stat after;
  if (error != 0 && written > 0 && ::fstat(fd, &after) == 0 &&
      after.st_size == before.st_size + static_cast<off_t>(written)) {
    Changing();
    while (::ftruncate(fd, before.st_size) != 0 && errno == EINTR) {
    }
  }
  if (::close(fd) != 0 && error == 0) error = errno;
  if (error == 0) Changing();
  return error;
}

int64_t ReadAt(const std::string& name, int64_t offset, void* buffer,
               int64_t count) {
  int fd = OpenGameFile(name, O_RDONLY);
  if (fd < 0) return -1;
  int64_t done = 0;
  int error = 0;
  while (done < count) {
    ssize_t n = ::pread(fd, static_cast<char*>(buffer) + done,
                        static_cast<size_t>(count - done), offset + done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) error = errno;
    if (n <= 0) break;
    done += n;
  }
  ::close(fd);
  file_bytes_read += static_cast<uint64_t>(done);
  if (error != 0) {
    errno = error;
    return -1;
  }
  return done;
}

int WriteAt(const std::string& name, int64_t offset, std::string_view bytes) {
  int fd = OpenGameFile(name, O_WRONLY | O_CREAT | O_NOFOLLOW);
  if (fd < 0) return errno;
  int error = 0;
  size_t done = 0;
  while (done < bytes.size()) {
    Changing();
    ssize_t n = ::pwrite(fd, bytes.data() + done, bytes.size() - done,
                         offset + static_cast<int64_t>(done));
    if (n < 0) {
      if (errno == EINTR) continue;
      error = errno;
      break;
    }
    done += static_cast<size_t>(n);
  }
  if (error == 0 && ::fdatasync(fd) != 0) error = errno;
  if (::close(fd) != 0 && error == 0) error = errno;
  if (error == 0) Changing();
  return error;
}

int CheckOwnFolder(const std::string& path) {
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0) return errno;
  if (S_ISLNK(st.st_mode)) return ELOOP;
  if (!S_ISDIR(st.st_mode)) return ENOTDIR;
  if (st.st_uid != ::geteuid()) return EPERM;
  return 0;
}

int RemoveStaleTempFiles(const std::string& directory) {
  // Never through a link: the folder's own entries only.
  int dir_fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (dir_fd < 0) return 0;
  DIR* dir = ::fdopendir(dir_fd);
  if (!dir) {
    ::close(dir_fd);
    return 0;
  }
  std::vector<std::string> stale;
  while (const dirent* entry = ::readdir(dir)) {
    std::string_view name = entry->d_name;
    size_t at = name.rfind(".tmp");
    if (at == std::string_view::npos || at == 0) continue;
    std::string_view digits = name.substr(at + 4);
    if (digits.empty() || digits.size() > 9 ||
        digits.find_first_not_of("0123456789") != std::string_view::npos)
      continue;
    // A save only ever leaves a regular file: anything else by that name
    // (a planted link, a FIFO) goes, whatever process number it names.
    struct stat st;
    if (::fstatat(dir_fd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (!S_ISREG(st.st_mode)) {
      if (!S_ISDIR(st.st_mode)) stale.emplace_back(name);
      continue;
    }
    pid_t pid = static_cast<pid_t>(std::stol(std::string(digits)));
    if (pid <= 0 || pid == ::getpid()) continue;
    // Only a process that is gone leaves its file for good; one that still
    // runs (or that we may not signal) may be in the middle of its save.
    if (::kill(pid, 0) == 0 || errno != ESRCH) continue;
    stale.emplace_back(name);
  }
  int removed = 0;
  for (const std::string& name : stale) {
    struct stat st;
    if (::fstatat(dir_fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISDIR(st.st_mode) &&
        ::unlinkat(dir_fd, name.c_str(), 0) == 0)
      ++removed;
  }
  ::closedir(dir);  // closes dir_fd
  return removed;
}

int64_t FileSize(const std::string& name) {
  struct stat st;
  if (::stat(name.c_str(), &st) != 0) {
    // Only a file that is not there is missing: one that cannot be
    // reached (a link into a folder the door may not enter, a link loop)
    // must not be taken for a new game's file and replaced.
    if (errno == ENOENT) return -1;
    FatalIoError(errno, name);
  }
  return st.st_size;
}

FileLock::FileLock(const std::string& name) : name_(name) {
  HeldLock& held = HeldLocks()[name_];
  if (held.depth++ > 0) return;
  std::string lock_name = name_ + ".lck";
  held.fd = ::open(lock_name.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
  if (held.fd < 0) return;  // a read-only directory: go on unlocked
  while (::flock(held.fd, LOCK_EX) != 0 && errno == EINTR) {
  }
}

FileLock::~FileLock() {
  auto it = HeldLocks().find(name_);
  if (it == HeldLocks().end()) return;
  if (--it->second.depth > 0) return;
  if (it->second.fd >= 0) ::close(it->second.fd);  // releases the lock
  HeldLocks().erase(it);
}

void KeepStandardErrorOpen() {
  if (::fcntl(2, F_GETFD) != -1 || errno != EBADF) return;
  int fd = ::open("/dev/null", O_WRONLY);
  if (fd < 0 || fd == 2) return;
  ::dup2(fd, 2);
  ::close(fd);
}

std::string IoErrorReason(int error_number) {
  if (error_number == kNotRegularFile) return "Not a regular file";
  return std::strerror(error_number);
}

std::string FatalIoErrorText(int error_number, const std::string& name) {
  return "Fatal I/O error " + std::to_string(error_number) + " (" + IoErrorReason(error_number) +
         ") on " + name;
}

[[noreturn]] void FatalIoError(int error_number, const std::string& name) {
  if (error_number <= 0 || error_number > 255) error_number = 5;  // EIO
  if (fatal_cleanup_hook) fatal_cleanup_hook();
  fatal_report_hook(FatalIoErrorText(error_number, name));
  std::_Exit(error_number);
}

namespace {

// Set aside at the start and given back when memory runs out, so that the
// report and the cleanup (the caller's line, the local screen, the log)
// can still allocate what they need.
char* out_of_memory_reserve = nullptr;
constexpr size_t kOutOfMemoryReserve = 256 * 1024;

void OnAllocationFailure() {
  // A second failure while the report is being made ends at once.
  std::set_new_handler(nullptr);
  FatalOutOfMemory();
}

}  // namespace

[[noreturn]] void FatalOutOfMemory() {
  std::set_new_handler(nullptr);
  delete[] out_of_memory_reserve;
  out_of_memory_reserve = nullptr;
  if (fatal_cleanup_hook) fatal_cleanup_hook();
  fatal_report_hook("Fatal error " + std::to_string(ENOMEM) + " (" + std::strerror(ENOMEM) + ")");
  std::_Exit(ENOMEM);
}

void EndProgramWhenOutOfMemory() {
  if (!out_of_memory_reserve) {
    out_of_memory_reserve = new char[kOutOfMemoryReserve];
    // Touched, so the pages are really there when they are needed.
    std::memset(out_of_memory_reserve, 0, kOutOfMemoryReserve);
  }
  std::set_new_handler(OnAllocationFailure);
}
