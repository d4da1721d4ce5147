// Shared pieces of the fuzz targets (tests/fuzz/*_fuzz.cc, libFuzzer).
// Each target feeds one reader of outside data with libFuzzer's bytes and
// checks what it can beyond "no crash, no sanitizer report": bounds on the
// output, round trips of the record codecs. A failed check prints what
// held and aborts, which libFuzzer reports as a crash with the input saved.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "door/test_port.h"
#include "tools/data_files.h"

// The fuzz input as bytes.
inline std::string_view FuzzBytes(const uint8_t* data, size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

// Aborts with the message when the condition does not hold.
void FuzzCheck(bool condition, const char* what);

// Makes a fresh temporary directory the current one, once per process, so
// the readers that take a game file's name find it there. Returns its path.
const std::string& FuzzGameDir();

// Replaces the file (relative to the current directory) with the bytes.
void FuzzWriteFile(const std::string& name, std::string_view bytes);

// A remote ANSI caller on a memory port for the readers that show what
// they read: every key the screen waits for is Enter (or the key given),
// and the pauses never sleep. The port's output is emptied first.
MemoryPort& FuzzCallerPort(char key = '\r');

// The codec of a fixed-size record file: every whole record of the bytes
// decodes and encodes back to the same bytes, and a short last piece
// decodes as if the missing bytes were zero.
template <typename Record>
void FuzzCheckRecordCodec(std::string_view bytes, size_t record_size,
                          Record (*decode)(std::string_view),
                          std::string (*encode)(const Record&)) {
  for (size_t at = 0; at < bytes.size(); at += record_size) {
    std::string piece(bytes.substr(at, record_size));
    std::string encoded = encode(decode(piece));
    FuzzCheck(encoded.size() == record_size, "a record encodes to its size");
    piece.resize(record_size, '\0');
    FuzzCheck(encoded == piece, "encode(decode(bytes)) == bytes");
  }
}

// Removes the sysop log the readers write their complaints to, so a long
// run does not fill the disk with it.
void FuzzForgetLog();

// Whether every line of the text is at most `limit` bytes (lines end in LF).
bool FuzzLinesAtMost(const std::vector<std::string>& lines, size_t limit);

// The kind of data file the first byte of a data tool's input picks: 0 a
// level table, 1 the riddles, 2 the jokes, 3 the instructions, 4 the text
// sections (tests/fuzz/fuzz_seeds.cc makes its seeds so).
DataFile FuzzDataKind(uint8_t byte);
