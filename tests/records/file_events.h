// Counts how often the files of a folder are opened and put in place by a
// rename (an atomic replace), as the kernel saw it (inotify on the folder),
// so that a test can tell how many times a step read or wrote a file.
#pragma once

#include <sys/inotify.h>
#include <unistd.h>

#include <map>
#include <string>

class FileEvents {
 public:
  explicit FileEvents(const std::string& folder = ".")
      : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    if (fd_ >= 0) inotify_add_watch(fd_, folder.c_str(), IN_OPEN | IN_MOVED_TO);
  }
  ~FileEvents() {
    if (fd_ >= 0) close(fd_);
  }
  FileEvents(const FileEvents&) = delete;
  FileEvents& operator=(const FileEvents&) = delete;

  bool Watching() const { return fd_ >= 0; }
  // Opens of the file (reads: a replace writes a temporary file) so far.
  int Opens(const std::string& name) {
    Drain();
    return opens_[name];
  }
  // Renames into place of the file so far.
  int Replaces(const std::string& name) {
    Drain();
    return replaces_[name];
  }

 private:
  void Drain() {
    alignas(inotify_event) char buffer[16384];
    for (;;) {
      ssize_t n = read(fd_, buffer, sizeof buffer);
      if (n <= 0) return;
      for (ssize_t at = 0; at < n;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
        if (event->len > 0) {
          std::string name = event->name;
          if (event->mask & IN_OPEN) ++opens_[name];
          if (event->mask & IN_MOVED_TO) ++replaces_[name];
        }
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      }
    }
  }

  int fd_;
  std::map<std::string, int> opens_, replaces_;
};
