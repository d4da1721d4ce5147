// The sysop's tools on the node sockets, run in the game directory:
// `zelvina --who` lists the visits in play, `zelvina --monitor NODE` shows
// one node's screen on this terminal and sends the sysop's keys to it.
#pragma once

#include <string>

#include "door/node_protocol.h"

// Prints one line per node in play, or "No one is playing."; sockets left
// by visits that were killed are removed. Returns the exit code.
int ListNodes();

// Watches a node until Ctrl-] (the visit goes on untouched) or the end of
// the visit. The terminal is in raw mode meanwhile and restored on every
// way out. Returns the exit code: 0, or 1 when no one plays on the node.
int MonitorNode(int node);

// One line of the --who list for a node, in CP437 (without a line end);
// `now` gives the day that needs no date.
std::string NodeListLine(const NodeInfo& info, int64_t now);
// The heading above those lines.
std::string NodeListHeading();
