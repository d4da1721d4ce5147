// Whole directories of game data: the sources of data/ compiled into a
// game directory's files, and an installation's files back to sources.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// Every file a game directory needs, as installed names.
std::vector<std::string> RequiredGameData();

// Compiles every source of source_dir into out_dir. All sources and
// destinations are checked first; nothing is written unless all compile,
// every required file has a source and every destination may be replaced. messages gets one line per fault.
bool CompileDirectory(const std::string& source_dir, const std::string& out_dir,
                      std::vector<std::string>& messages);

// The file to replace for an output path the sysop named: the path itself
// (also when missing), or for a link the regular file it leads to. False
// with the message when what is there is no regular file (a device, a FIFO,
// a socket, a directory) or a link to none: it is never replaced.
bool OutputTarget(const std::string& path, std::string& target, std::string& message);
// Writes bytes as the whole of the output file path names, through
// OutputTarget; message says why not.
bool WriteOutputFile(const std::string& path, std::string_view bytes, std::string& message);

// Compiles one source file (its kind from its name) into out_path.
bool CompileOneFile(const std::string& source_path, const std::string& out_path,
                    std::string& message);

// Decompiles one installed file to source text.
bool DecompileOneFile(const std::string& installed_path, std::string& source,
                      std::string& message);

// Decompiles every game data file found in game_dir into source_dir.
// Existing sources are kept unless overwrite is set; a destination that is
// no regular file stops all of them (nothing written).
bool DecompileDirectory(const std::string& game_dir, const std::string& source_dir,
                        bool overwrite, std::vector<std::string>& messages);
