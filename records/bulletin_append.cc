#include "records/bulletin_append.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cinttypes>
#include <cstdio>

#include "platform/files.h"
#include "records/bulletin_render.h"
#include "records/bulletins.h"

namespace {

// Where a rendering ended, as the note holds it.
struct BulletinNote {
  uint64_t inode = 0;
  int64_t source_size = 0;
  int foreground = 7, background = 0, shown_foreground = 7;
  int64_t sizes[3] = {0, 0, 0};  // .ans, .txt, .html
};

constexpr const char* kSuffixes[3] = {".ans", ".txt", ".html"};
// Every number in 20 digits, so that a note always has the same length
// and a new one written over an old one leaves nothing of it.
constexpr char kNoteFormat[] =
    "zelvina bulletin end %020" PRIu64 " %020" PRId64 " %02d %02d %02d %020" PRId64
    " %020" PRId64 " %020" PRId64 "\n";
constexpr size_t kNoteLength = 21 + 21 + 21 + 3 * 3 + 3 * 21;

std::string NoteName(const std::string& dir, const std::string& base) {
  return dir + "/" + base + ".end";
}

std::string NoteText(const BulletinNote& note) {
  char text[256];
  std::snprintf(text, sizeof text, kNoteFormat, note.inode, note.source_size, note.foreground,
                note.background, note.shown_foreground, note.sizes[0], note.sizes[1],
                note.sizes[2]);
  return text;
}

bool ColourInRange(int colour, int top) { return colour >= 0 && colour <= top; }

// Reads a field of digits (the note writes no signs) at text[at], moving
// at past it and the one character after it; false when it is not one.
bool ReadField(const char* text, size_t& at, size_t digits, uint64_t& value) {
  value = 0;
  for (size_t i = 0; i < digits; ++i, ++at) {
    if (text[at] < '0' || text[at] > '9') return false;
    value = value * 10 + static_cast<uint64_t>(text[at] - '0');
  }
  ++at;  // the space or the line end, checked with the whole text below
  return true;
}

// Reads the note from its open file; false when it is not a note. The
// fields stand at fixed places, so they are read there (sscanf costs more
// than the append's own writes).
bool ReadNote(int fd, BulletinNote& note) {
  char text[256];
  ssize_t n = ::pread(fd, text, sizeof text - 1, 0);
  if (n != static_cast<ssize_t>(kNoteLength)) return false;
  text[n] = '\0';
  uint64_t fields[8];
  const size_t widths[8] = {20, 20, 2, 2, 2, 20, 20, 20};
  size_t at = 21;  // "zelvina bulletin end "
  for (int i = 0; i < 8; ++i)
    if (!ReadField(text, at, widths[i], fields[i])) return false;
  note.inode = fields[0];
  note.source_size = static_cast<int64_t>(fields[1]);
  note.foreground = static_cast<int>(fields[2]);
  note.background = static_cast<int>(fields[3]);
  note.shown_foreground = static_cast<int>(fields[4]);
  for (int i = 0; i < 3; ++i) note.sizes[i] = static_cast<int64_t>(fields[5 + i]);
  // The colours are those a rendering can leave set (a foreground code sets
  // 0-15, a background code 0-7): the page's palette has no other.
  return NoteText(note) == text && ColourInRange(note.foreground, 15) &&
         ColourInRange(note.background, 7) && ColourInRange(note.shown_foreground, 15);
}

// Writes the whole of bytes at offset; 0 or the error number.
int PutAt(int fd, int64_t offset, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::pwrite(fd, bytes.data(), bytes.size(), offset);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return n < 0 ? errno : EIO;
    bytes.remove_prefix(static_cast<size_t>(n));
    offset += n;
  }
  return 0;
}

// A document or the note, opened for an append: never through a link,
// never blocking on a FIFO put in its place (one without a reader is
// refused at once), and only a regular file. O_NONBLOCK changes nothing
// for a regular file, so it stays set, as in OpenGameFile.
int OpenForAppend(const std::string& name, int flags, struct stat& st) {
  int fd = ::open(name.c_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return -1;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// A document or the note kept open from one append to the next: a door
// writes several entries in a visit, and opening and closing four files
// cost more than the entry's writes. The open file serves again only while
// its name still leads to it: the same inode, not a link (a whole
// rendering, or anything else that replaces the file, gives the name
// another). The open file keeps its inode from being reused meanwhile.
struct KeptFile {
  std::string name;
  int fd = -1;
  dev_t device = 0;
  ino_t inode = 0;
};

// The file at name for an append, st as it is now: the kept one when the
// name still leads to it, else opened afresh (and kept in its place); -1
// when the name does not lead to a regular file.
int OpenKept(KeptFile& kept, const std::string& name, int flags, struct stat& st) {
  if (kept.fd >= 0 && kept.name == name &&
      ::fstatat(AT_FDCWD, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode) &&
      st.st_dev == kept.device && st.st_ino == kept.inode)
    return kept.fd;
  if (kept.fd >= 0) ::close(kept.fd);
  kept.fd = OpenForAppend(name, flags, st);
  if (kept.fd < 0) return -1;
  kept.name = name;
  kept.device = st.st_dev;
  kept.inode = st.st_ino;
  return kept.fd;
}

// The .ans, .txt and .html documents and the note, in that order.
KeptFile kept_files[4];

}  // namespace

SourceEnd SourceEndOf(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return {};
  return {st.st_ino, static_cast<int64_t>(st.st_size)};
}

int RenderGrowingBulletin(const std::string& dir, const std::string& base,
                          std::string_view title, const std::vector<std::string>& lines,
                          const SourceEnd& source, bool continues_source) {
  RenderColours colours;
  std::vector<PipedRun> runs = PipedRunsFrom(BulletinPage(lines), colours);
  int shown_foreground = 7;
  const std::string documents[3] = {
      kAnsiHead + AnsiBody(runs, shown_foreground) + kAnsiTail,
      RunsToPlainText(runs),
      HtmlHead(title) + HtmlBody(runs) + kHtmlTail,
  };
  // The old note goes first: a crash part way leaves none, never a wrong one.
  ::unlink(NoteName(dir, base).c_str());
  int error = WriteBulletinDocuments(dir, base, documents[0], documents[1], documents[2]);
  if (error != 0 || !continues_source || source.inode == 0) return error;
  BulletinNote note;
  note.inode = source.inode;
  note.source_size = source.size;
  note.foreground = colours.foreground;
  note.background = colours.background;
  note.shown_foreground = shown_foreground;
  for (int i = 0; i < 3; ++i) note.sizes[i] = static_cast<int64_t>(documents[i].size());
  // No note is no harm: the next append renders the whole bulletin again.
  ReplaceFileUnflushed(NoteName(dir, base), NoteText(note));
  return 0;
}

bool AppendToGrowingBulletin(const std::string& dir, const std::string& base,
                             const std::vector<std::string>& lines, const SourceEnd& before,
                             const SourceEnd& after) {
  // A folder put in the bulletins' place (a link, another user's) is the
  // whole rendering's to refuse; nothing is written through it here.
  if (CheckOwnFolder(dir) != 0) return false;
  int fds[3];
  struct stat st;
  const int note_fd = OpenKept(kept_files[3], NoteName(dir, base), O_RDWR, st);
  BulletinNote note;
  if (note_fd < 0 || !ReadNote(note_fd, note)) return false;
  if (note.inode != before.inode || note.source_size != before.size ||
      after.inode != before.inode || after.size < before.size)
    return false;
  const int64_t tails[3] = {static_cast<int64_t>(sizeof kAnsiTail - 1), 0,
                            static_cast<int64_t>(sizeof kHtmlTail - 1)};
  for (int i = 0; i < 3; ++i) {
    fds[i] = OpenKept(kept_files[i], dir + "/" + base + kSuffixes[i], O_WRONLY, st);
    if (fds[i] < 0 || st.st_size != note.sizes[i] || note.sizes[i] < tails[i])
      return false;
  }
  RenderColours colours{note.foreground, note.background};
  std::vector<PipedRun> runs = PipedRunsFrom(lines, colours);
  int shown_foreground = note.shown_foreground;
  const std::string parts[3] = {
      AnsiBody(runs, shown_foreground) + kAnsiTail,
      RunsToPlainText(runs),
      HtmlBody(runs) + kHtmlTail,
  };
  // Each part goes over its document's tail. One that fails part way
  // leaves the note behind the source, so the next append renders the
  // bulletin whole.
  for (int i = 0; i < 3; ++i) {
    int64_t at = note.sizes[i] - tails[i];
    if (PutAt(fds[i], at, parts[i]) != 0) return false;
    note.sizes[i] = at + static_cast<int64_t>(parts[i].size());
  }
  note.source_size = after.size;
  note.foreground = colours.foreground;
  note.background = colours.background;
  note.shown_foreground = shown_foreground;
  // The note keeps its length, so it is written over in place.
  PutAt(note_fd, 0, NoteText(note));
  return true;
}
