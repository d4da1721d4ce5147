// The sysop's tools on the node sockets, run in the game directory:
// `zelvina --who` lists the visits in play, `zelvina --monitor NODE` shows
// one node's screen on this terminal and sends the sysop's keys to it.
#pragma once

#include <string>
#include <vector>

#include "door/node_protocol.h"

// Prints one line per node in play, or "No one is playing."; sockets left
// by visits that were killed are removed. Returns the exit code.
int ListNodes();

// The nodes with a visit in play now, in order: their socket takes a
// connection, or the visit is too busy to take one. Sockets left by killed
// visits are removed on the way. readable is false when the folder of the
// nodes cannot be read (the list is then empty).
std::vector<int> NodesInPlay(bool& readable);

// Watches a node until Ctrl-] (the visit goes on untouched) or the end of
// the visit. The terminal is in raw mode meanwhile and restored on every
// way out. Returns the exit code: 0, or 1 when no one plays on the node.
int MonitorNode(int node);

// One line of the --who list for a node, in CP437 (without a line end);
// `now` gives the day that needs no date.
std::string NodeListLine(const NodeInfo& info, int64_t now);
// The heading above those lines.
std::string NodeListHeading();
