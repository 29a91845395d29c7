#pragma once
// The socket calls of the tests' plain peers, as Winsock names them.
// clang-format off
#include <winsock2.h>
#include <ws2tcpip.h>
// clang-format on

using TSocketHandle = SOCKET;
inline const TSocketHandle NoSocket = INVALID_SOCKET;
inline constexpr int SendFlags = 0;
inline constexpr int StopSending = SD_SEND;
inline constexpr int StopBoth = SD_BOTH;
inline constexpr int RefusedCode = WSAECONNREFUSED;
inline constexpr int ResetCode = WSAECONNRESET;

// Winsock works only once started; the layer starts it too, and the count is kept.
inline void StartSockets() {
  static WSADATA Data;
  [[maybe_unused]] static const int Started = WSAStartup(MAKEWORD(2, 2), &Data);
}
inline void CloseSocket(TSocketHandle Socket) { closesocket(Socket); }
inline void SetBlocking(TSocketHandle Socket, bool Blocking) {
  u_long NonBlocking = Blocking ? 0 : 1;
  ioctlsocket(Socket, FIONBIO, &NonBlocking);
}
// A connect on a socket that does not block has begun and goes on.
inline bool ConnectGoesOn() { return WSAGetLastError() == WSAEWOULDBLOCK; }
