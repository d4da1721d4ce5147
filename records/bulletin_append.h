// Bulletins that grow with a file the game appends to (today's news): each
// append is carried into bulletins/<base>.ans, .txt and .html by writing
// the new lines' part in place of the document's tail, not by rendering
// the whole source again. A small note, bulletins/<base>.end, says where
// the last rendering ended (the source's size and file, the colours then,
// each document's size); when anything differs from it (another program
// changed a file, a write failed, no note yet), the append is refused and
// the caller renders the bulletin whole, which writes a new note. The
// documents and the note stay open in the process from one append to the
// next, used again only while their names still lead to them.
//
// A reader of a growing bulletin may see the newest lines part written for
// a moment; a whole rendering replaces each file atomically.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Which source file, and how far into it a rendering went.
struct SourceEnd {
  ino_t inode = 0;
  int64_t size = 0;
};
// The source as it is now; inode 0 when it cannot be found.
SourceEnd SourceEndOf(const std::string& path);

// Renders the bulletin whole from the lines it shows (under the heading
// every bulletin page has, BulletinPage), replacing each file
// atomically, and notes where the rendering ends. continues_source: the
// source ends with a whole line (and has one), so that lines appended to it
// are lines of their own in the bulletin; otherwise no note is written.
// Returns 0 or the first error number met.
int RenderGrowingBulletin(const std::string& dir, const std::string& base,
                          std::string_view title, const std::vector<std::string>& lines,
                          const SourceEnd& source, bool continues_source);

// Carries lines appended to the source into the bulletin: before is the
// source as it was before the append, after as it is now. True when the
// three documents took them (and the note follows); false, with nothing
// changed that the note would not refuse next time, when the bulletin is
// not as the note says.
bool AppendToGrowingBulletin(const std::string& dir, const std::string& base,
                             const std::vector<std::string>& lines, const SourceEnd& before,
                             const SourceEnd& after);
