// Every access to a game file goes through here, so that locking and safe
// replacement live in one place. All names are relative to the current
// directory, which is the game directory.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cerrno>

#include <cstdint>
#include <string>
#include <string_view>

// The error of a game file that is there but is no regular file (a FIFO,
// a device, a socket): it is refused, never opened for use, so it cannot
// hold the program in open() or read(). Its report reads "Not a regular
// file"; the number is the one a kernel gives for a wrong kind of medium.
inline constexpr int kNotRegularFile = EMEDIUMTYPE;

// Opens a game file with open(2)'s flags (O_CLOEXEC added) without ever
// blocking, and keeps it only when it is a regular file: -1 and errno
// EISDIR for a directory, kNotRegularFile for anything else but a file.
// With `st`, the file's status (fstat) when it was opened: the caller need
// not ask again.
int OpenGameFile(const std::string& name, int flags, struct stat* st = nullptr);

// Reads a whole file. False when it cannot be opened or read (errno tells
// why; a directory in place of the file gives EISDIR). For the tests only:
// the game and its tools read their files through ReadFileHead, bounded by
// what they use of them.
bool ReadWholeFile(const std::string& name, std::string& out);

// Reads at most limit bytes from the start of a file, whatever its size, so
// that a damaged or huge file never costs more memory or time than the
// part the game uses. file_size (optional) receives the size of the whole
// file (at least the bytes read), so a caller can tell that it was cut.
// False as ReadWholeFile.
bool ReadFileHead(const std::string& name, size_t limit, std::string& out,
                  int64_t* file_size = nullptr);

// Replaces a file as a whole: the bytes go to a temporary file beside it,
// which is flushed to disk and renamed over the old one, so a reader or a
// crash sees either the old or the new file, never a mix; then the
// directory is flushed too, so that after a power cut the new file is the
// one there. The temporary file is always created afresh (O_EXCL,
// O_NOFOLLOW): whatever had its name (a link planted by another user of
// the directory) is removed first, never written through. Returns 0 or
// the error number.
int ReplaceFile(const std::string& name, std::string_view bytes);
// The same without waiting for the disk: for files the game writes afresh
// at any time (the bulletins). A crash may lose the newest version, but a
// reader still never sees a file half written.
int ReplaceFileUnflushed(const std::string& name, std::string_view bytes);
// Flushes the directory that holds name, so that a file just created or
// renamed there survives a power cut. Returns 0 or the error number.
int SyncDirectoryOf(const std::string& name);

// The temporary file ReplaceFile writes beside name: "<name>.tmp<pid>".
std::string TempFileName(const std::string& name, int pid);
// Removes from a directory (the current one by default) the temporary
// files of replaces that never finished: every "<name>.tmp<pid>" whose
// process no longer runs (a node killed during a save), and anything by
// such a name that no save leaves (a link, a FIFO), whatever its number.
// Returns how many were removed.
int RemoveStaleTempFiles(const std::string& directory = ".");

// 0 when path is a folder of this user's own, not a link to one: ELOOP for
// a link, ENOTDIR for anything but a folder, EPERM for another user's, or
// the error of lstat (ENOENT when it is missing). A folder of the game
// directory that others could have put there is used only after this.
int CheckOwnFolder(const std::string& path);

// Appends bytes with one write on a file opened for appending (created when
// missing; a link in its place is refused with ELOOP, never followed), so that lines from two nodes never interleave. Bytes that cannot
// be written whole (a full disk) are cut off again: the file is left as it
// was (callers that share the file hold its lock; without it, bytes another
// writer appended meanwhile are never cut). Returns 0 or the error number.
int AppendToFile(const std::string& name, std::string_view bytes);

// Reads count bytes at offset; returns the number read (short at the end of
// the file), or -1 when the file cannot be opened or read (errno tells why:
// a directory opens, but its read fails with EISDIR).
int64_t ReadAt(const std::string& name, int64_t offset, void* buffer,
               int64_t count);
// Writes bytes at offset in place (the file is created when missing; a link
// in its place is refused with ELOOP) and flushes them. Returns 0 or the
// error number.
int WriteAt(const std::string& name, int64_t offset, std::string_view bytes);

// Size of a file in bytes, or -1 when it does not exist. A file that is
// there but cannot be reached (any error but ENOENT) ends the program with
// the fatal I/O error report: it is never taken for a missing file.
int64_t FileSize(const std::string& name);

// An exclusive advisory lock held for one read-change-write of a shared
// file. It locks a companion file "<name>.lck", which is never replaced, so
// the lock stays valid across ReplaceFile. Locks of the same name nest
// within one process. Never hold one across a wait for input.
class FileLock {
 public:
  explicit FileLock(const std::string& name);
  ~FileLock();
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

 private:
  std::string name_;
};

// When the program was started with standard error closed (possible under a
// BBS that hands the caller over on a socket), puts /dev/null there, so the
// next game file opened cannot become descriptor 2 and take the door's
// console messages into it. Standard input and output are left as they are:
// a closed one is a start-up error of its own.
void KeepStandardErrorOpen();

// The fatal I/O error report: one line on the local console naming the
// error number, its reason and the file, then the program ends with the error number as
// its exit code. Nothing is stored.
[[noreturn]] void FatalIoError(int error_number, const std::string& name);
// The report's line: "Fatal I/O error 13 (Permission denied) on scores.dat".
std::string FatalIoErrorText(int error_number, const std::string& name);
// The reason in it: strerror's, or "Not a regular file" for kNotRegularFile.
std::string IoErrorReason(int error_number);

// Memory that cannot be had ends the program the same way: the report
// "Fatal error 12 (Cannot allocate memory)", exit code 12 (ENOMEM), after
// the cleanup hook. Nothing is stored.
[[noreturn]] void FatalOutOfMemory();
// Makes every failed allocation (operator new, anywhere) end the program
// through FatalOutOfMemory instead of an uncaught std::bad_alloc and an
// abort. A reserve set aside here is given back first, so the cleanup and
// the report have memory to work with.
void EndProgramWhenOutOfMemory();

// Called by FatalIoError before it exits (the door layer restores the
// terminal here). Also where the report line goes: the default writes it
// to standard error.
extern void (*fatal_report_hook)(const std::string& line);
extern void (*fatal_cleanup_hook)();

// --- For tests ---
// Every write of a file's bytes (but WriteAt's) goes through this slot; a
// test puts a short or failing write here to stand for a full disk.
extern ssize_t (*file_write_hook)(int fd, const void* data, size_t size);
// Every flush to disk of ReplaceFile (the file's and its directory's) goes
// through this slot (fsync by default); a test watches or fails it here.
extern int (*file_sync_hook)(int fd);
// Called before every step that changes a file on disk (create, write,
// flush, rename, truncate) and after each completed change; a test may end
// the process there to stand for a crash at that moment.
extern void (*file_change_hook)();
// Bytes read through ReadWholeFile and ReadAt since the start.
extern uint64_t file_bytes_read;
