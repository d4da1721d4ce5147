// Private local sockets for the sysop's tools: a folder only its owner can
// enter, a listening Unix socket only its owner can connect to, and the
// user id of whoever connects.
#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>

// Makes `path` a folder of mode 0700 owned by this user: created when
// missing, its mode set when it is ours. Returns 0, or the error number
// (EPERM when the folder belongs to someone else, ENOTDIR when it is none).
int MakePrivateFolder(const std::string& path);

// A listening socket at `path` (which must not exist), mode 0600,
// non-blocking and closed on exec. -1 with errno set when it fails.
int ListenLocalSocket(const std::string& path);

// Connects to the socket at `path`; the descriptor is closed on exec.
// -1 with errno set: ECONNREFUSED when no one listens there (a socket left
// behind by a program that was killed), ENOENT when there is none, EAGAIN
// when the listener took no connection within timeout_ms (a program that
// is stopped or busy, its backlog full: connect would wait for ever),
// ENOTSOCK when something else (a link) is there, EPERM when the socket,
// or the program listening on it, is neither this user's nor root's.
int ConnectLocalSocket(const std::string& path, int timeout_ms = 3000);

// Takes one waiting connection, non-blocking and closed on exec, and the
// effective user id of the program on the other end. -1 when none waits.
int AcceptLocalPeer(int listen_fd, uid_t& peer_uid);

// True when the user may watch and steer this program: its own user or
// root.
bool PeerMayConnect(uid_t peer_uid);

// True when `path` is a socket; its device and inode numbers are given.
bool IsSocketFile(const std::string& path, dev_t& device, ino_t& inode);

// Writes what the socket takes now without waiting; returns the bytes
// written, 0 when it takes none now, -1 when the other end is gone.
long SendWithoutWaiting(int fd, std::string_view bytes);

// Writes all the bytes to a socket, waiting for room as needed; false when
// the other end is gone. Never raises SIGPIPE: a node that hangs up on a
// tool at once (it has all the watchers it takes, or its visit just
// ended) must not kill the tool before it can say so.
bool SendAll(int fd, std::string_view bytes);

// What a descriptor is, for the sysop's list of nodes: "serial" (a serial
// device), "terminal", "socket", "pipe", "file" or "closed".
const char* DescriptorKindName(int fd);
