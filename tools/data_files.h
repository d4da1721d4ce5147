// The game's data files and their editable sources. The sources are TOML
// (targets, riddles, jokes) and plain text (instructions, text sections),
// written in UTF-8; the installed files are the game's code page 437
// formats. Compiling checks every field and names the file, line and field
// of the first fault; decompiling turns an installed file back into a
// source that compiles to the same game data.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

enum class DataKind { kNone, kLevel, kRiddles, kLaugh, kInstructions, kTextSections };

struct DataFile {
  DataKind kind = DataKind::kNone;
  int number = 0;  // the level, or the number of a zel-scr file
};

// What a file is, from its name (any directory part is ignored).
// Sources: level<n>.toml, riddles.toml, laugh.toml, instruct.txt,
// zel-scr.<n>.txt. Installed: level<n>.dat, riddles.dat, laugh.dat,
// instruct.doc, zel-scr.<n>.
DataFile ClassifySource(const std::string& path);
DataFile ClassifyInstalled(const std::string& path);
std::string SourceName(DataFile file);
std::string InstalledName(DataFile file);

// The most bytes zeldata reads of a file of a kind; a bigger one (a
// runaway file, a huge sparse one) is refused by its size before any of it
// is parsed, so no file costs more memory than its kind needs.
// Installed files: what the game uses of them (a level file's 65,535
// targets, riddles.dat's 254 riddles, the first megabyte of a text).
// Sources: what such data takes as a source, with room for comments; a
// level source is held to 16 MB, some 80 times the largest level a sysop
// writes, since the TOML reader needs some 30 bytes of memory a byte.
size_t InstalledByteLimit(DataKind kind);
size_t SourceByteLimit(DataKind kind);

struct DataError {
  std::string file;
  int64_t line = 0;    // 0 when the fault is not on one line
  int64_t column = 0;  // in characters; 0 when not known
  std::string field;  // empty when no single field is at fault
  std::string message;
};
// "file:line:column: field: message", leaving out the parts that are not
// known.
std::string FormatDataError(const DataError& error);

// Source text to installed bytes. file_name is used in the error only. A
// source that is not UTF-8 is refused with the line and column of its first
// bad byte before any parser reads it.
bool CompileSource(DataFile kind, std::string_view source,
                   const std::string& file_name, std::string& out,
                   DataError& error);

// Installed bytes to source text.
bool DecompileFile(DataFile kind, std::string_view bytes, std::string& out,
                   std::string& error);

// The instructions: colour codes |00-|23 to ANSI colour sequences
// (instruct.doc) and back. In the source "||" stands for one "|"; the way
// back writes every "|" so, and keeps every sequence that is not exactly
// what a code becomes, so that it is exact for any bytes.
std::string PipeCodesToAnsi(std::string_view cp437);
std::string AnsiToPipeCodes(std::string_view cp437);
