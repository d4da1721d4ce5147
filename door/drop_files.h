// The drop-file readers: DOOR.SYS, CHAIN.TXT, DORINFO*.DEF and DOOR32.SYS.
// Each fills a CallerInfo and returns 0 when read, 1 when the file cannot be
// opened (nothing changed), 2 when reading it failed.
//
// Drop files are read as BBS software writes them: lines end in CR LF, LF
// or CR; a missing line reads as empty; only the lines a reader uses are
// kept, each cut to 255 bytes, and reading stops after 64 KB, so a binary
// or enormous file costs nothing. Nothing read here is ever logged.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "door/door.h"

// Picks the reader by the upper-cased name: "DOOR32.SYS", "DOOR.SYS",
// "CHAIN.TXT" or "DORINFO" anywhere in it; 3 when it holds none of them.
uint8_t ReadDropFile(const std::string& name, CallerInfo& info);

// Reads the first `count` lines of a drop file. Returns 0, 1 (cannot be
// opened) or 2 (a read error; `lines` holds the lines read before it). A
// name that is not found is also tried with its file name in upper and in
// lower case, since DOS-minded BBS software and Linux file names differ.
uint8_t ReadDropLines(const std::string& name, int count,
                      std::vector<std::string>& lines);

uint8_t ReadDoorSys(const std::string& name, CallerInfo& info);
uint8_t ReadChainTxt(const std::string& name, CallerInfo& info);
uint8_t ReadDorinfo(const std::string& name, CallerInfo& info);
// DOOR32.SYS also gives the comm type of line 1 (0 local, 1 serial,
// 2 telnet); info.door32_socket is the descriptor of line 2 when it is an
// open socket, else -1.
uint8_t ReadDoor32Sys(const std::string& name, CallerInfo& info,
                      int& comm_type);

// A node number as a drop file or the command line gives it: 0 (none) for
// anything but a positive number.
int32_t NodeNumberOf(const std::string& text);

// The node number in a DORINFOn.DEF file name (DORINFO3.DEF is node 3);
// 0 when the name carries none (DORINFO.DEF).
int32_t DorinfoNode(const std::string& name);

// A name field as stored: control bytes dropped, cut to 30 characters.
std::string CleanName(const std::string& text);
