// The node's socket: every visit listens on nodes/<node>.sock in the game
// directory, so that the sysop can see who plays (zelvina --who) and watch
// and steer the visit from another terminal (zelvina --monitor NODE). The
// folder is 0700, the socket 0600, and only the door's own user or root is
// served.
//
// The door never waits for a watcher: the screen goes to each one without
// blocking, and one that does not take it gets the newest whole screen
// once it has room again, never a backlog. The watchers' keys queue up for
// GetKey, which takes them as the sysop's.
#pragma once

#include <poll.h>

#include <string>

// The folder the node sockets live in, and the socket of one node.
inline constexpr char kNodeFolder[] = "nodes";
std::string NodeSocketPath(int node);

// Starts listening as node `node` (a number above 0). When another visit
// that is still running holds that node, the process id is used instead; a
// socket left by a visit that was killed is removed and taken over.
// Returns the node number in use, or 0 when the visit cannot be watched
// (the reason goes to the local console). virus_name: where --who finds
// the caller's virus name (pipe codes and all); nullptr, or an empty name,
// before the caller is logged in.
int NodeOpen(int node, std::string (*virus_name)() = nullptr);
// Sends the last screen to the watchers, hangs up on them and removes the
// socket. Safe to call more than once.
void NodeClose();
// The node in use; 0 before NodeOpen or when not listening.
int NodeNumber();
// The kind of the caller's line, as --who and the sysop log show it:
// telnet, local, socket, pipe, terminal, serial.
std::string LineKind();

// The descriptors the door's wait must watch for the node: appended to
// fds (at most `room` of them); returns how many were added.
int NodeAddPollFds(struct pollfd* fds, int room);
// Handles what poll reported on the descriptors NodeAddPollFds added
// (others in the array are passed over).
void NodeHandlePoll(const struct pollfd* fds, int count);
// Polls the node's descriptors alone for up to timeout_ms and handles them
// (for tests and benchmarks of the socket alone: the door's own waits serve
// the node in door/wait.cc).
void NodeService(int timeout_ms);
// Sends the screen to the watchers when it changed since the last time
// (called whenever the door flushes its output).
void NodeSendScreen();
// True when a watcher sent a key that GetKey has not taken yet.
bool NodeKeyWaiting();
// The next key from a watcher, as ConsoleReadKey gives them; -1 when none.
int NodeReadKey();
