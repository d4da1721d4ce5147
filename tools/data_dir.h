// Whole directories of game data: the sources of data/ compiled into a
// game directory's files, and an installation's files back to sources.
#pragma once

#include <string>
#include <vector>

// Every file a game directory needs, as installed names.
std::vector<std::string> RequiredGameData();

// Compiles every source of source_dir into out_dir. All sources are checked
// first; nothing is written unless all compile and every required file has
// a source. messages gets one line per fault.
bool CompileDirectory(const std::string& source_dir, const std::string& out_dir,
                      std::vector<std::string>& messages);

// Compiles one source file (its kind from its name) into out_path.
bool CompileOneFile(const std::string& source_path, const std::string& out_path,
                    std::string& message);

// Decompiles one installed file to source text.
bool DecompileOneFile(const std::string& installed_path, std::string& source,
                      std::string& message);

// Decompiles every game data file found in game_dir into source_dir.
// Existing sources are kept unless overwrite is set.
bool DecompileDirectory(const std::string& game_dir, const std::string& source_dir,
                        bool overwrite, std::vector<std::string>& messages);
