// Preloaded (LD_PRELOAD) into a real zeldata by the league network test:
// counts the calls that change a file (an open for writing, a write to a
// file, a sync, a truncate, a rename, a removal, a new folder or link) and
// kills the process with SIGKILL just before the one numbered by
// ZELVINA_KILL_AT_CHANGE, as a power cut or the OOM killer would. Without
// the variable (or 0) nothing is killed.
//
// In C, so that its functions are declared as the C library's are; built
// without sanitizers: in a sanitized zeldata the sanitizer's own
// wrappers come first and call these, which call the C library's.
#define _GNU_SOURCE 1
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

static long kill_at = -1;
static long changes = 0;

static void Change(void) {
  if (kill_at < 0) {
    const char* text = getenv("ZELVINA_KILL_AT_CHANGE");
    kill_at = text ? atol(text) : 0;
  }
  if (kill_at > 0 && ++changes == kill_at) raise(SIGKILL);
}

static int Writing(int flags) { return (flags & (O_WRONLY | O_RDWR | O_CREAT | O_TRUNC)) != 0; }

// Each wrapper finds the function it stands before once.
#define NEXT(name)                     \
  static __typeof__(&name) real = NULL; \
  if (!real) real = (__typeof__(&name))dlsym(RTLD_NEXT, #name)

// A call that always changes a file.
#define CHANGES(type, name, params, args) \
  type name params {                      \
    NEXT(name);                           \
    Change();                             \
    return real args;                     \
  }

// The open family changes a file only when it opens one for writing; its
// mode argument is there only with O_CREAT or O_TMPFILE.
#define OPENS(name, params, flags, args)        \
  int name params {                             \
    mode_t mode = 0;                            \
    if ((flags) & (O_CREAT | O_TMPFILE)) {      \
      va_list more;                             \
      va_start(more, flags);                    \
      mode = (mode_t)va_arg(more, int);         \
      va_end(more);                             \
    }                                           \
    NEXT(name);                                 \
    if (Writing(flags)) Change();               \
    return real args;                           \
  }

OPENS(open, (const char* path, int flags, ...), flags, (path, flags, mode))
OPENS(open64, (const char* path, int flags, ...), flags, (path, flags, mode))
OPENS(openat, (int dir, const char* path, int flags, ...), flags, (dir, path, flags, mode))
OPENS(openat64, (int dir, const char* path, int flags, ...), flags, (dir, path, flags, mode))

// Standard output and error are the console report, not a file.
ssize_t write(int fd, const void* data, size_t size) {
  NEXT(write);
  if (fd > 2) Change();
  return real(fd, data, size);
}

CHANGES(ssize_t, pwrite, (int fd, const void* data, size_t size, off_t at), (fd, data, size, at))
CHANGES(ssize_t, pwrite64, (int fd, const void* data, size_t size, off_t at), (fd, data, size, at))
CHANGES(int, fsync, (int fd), (fd))
CHANGES(int, fdatasync, (int fd), (fd))
CHANGES(int, ftruncate, (int fd, off_t length), (fd, length))
CHANGES(int, rename, (const char* from, const char* to), (from, to))
CHANGES(int, renameat, (int from_dir, const char* from, int to_dir, const char* to),
        (from_dir, from, to_dir, to))
CHANGES(int, renameat2,
        (int from_dir, const char* from, int to_dir, const char* to, unsigned flags),
        (from_dir, from, to_dir, to, flags))
CHANGES(int, unlink, (const char* path), (path))
CHANGES(int, unlinkat, (int dir, const char* path, int flags), (dir, path, flags))
// The C library's remove() calls its own unlink, past the wrapper above.
CHANGES(int, remove, (const char* path), (path))
CHANGES(int, rmdir, (const char* path), (path))
CHANGES(int, mkdir, (const char* path, mode_t mode), (path, mode))
CHANGES(int, mkdirat, (int dir, const char* path, mode_t mode), (dir, path, mode))
CHANGES(int, link, (const char* from, const char* to), (from, to))
CHANGES(int, linkat, (int from_dir, const char* from, int to_dir, const char* to, int flags),
        (from_dir, from, to_dir, to, flags))
