#pragma once
// The socket calls of the tests' plain peers, as this system names them.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/select.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

using TSocketHandle = int;
inline const TSocketHandle NoSocket = -1;
// A peer that hung up is an error of the send, not a signal that ends the tests.
inline constexpr int SendFlags = MSG_NOSIGNAL;
inline constexpr int StopSending = SHUT_WR;
inline constexpr int StopBoth = SHUT_RDWR;
inline constexpr int RefusedCode = ECONNREFUSED;
inline constexpr int ResetCode = ECONNRESET;

inline void StartSockets() {}
inline void CloseSocket(TSocketHandle Socket) { close(Socket); }
inline void SetBlocking(TSocketHandle Socket, bool Blocking) {
  const int Flags = fcntl(Socket, F_GETFL);
  fcntl(Socket, F_SETFL, Blocking ? Flags & ~O_NONBLOCK : Flags | O_NONBLOCK);
}
// A connect on a socket that does not block has begun and goes on.
inline bool ConnectGoesOn() { return errno == EINPROGRESS; }
