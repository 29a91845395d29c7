#include <algorithm>

#include "ServerListener.h"
#include "vcl/Dialogs.h"
#include "vcl/SysUtils.h"

TServerListener::~TServerListener() {
  FConnections.clear();
  if (FMessage) vcl::win32::RemoveSocketHandler(FMessage);
  if (FSocket != INVALID_SOCKET) closesocket(FSocket);
}

void TServerListener::Listen(int Port) {
  StartWinsock();
  const auto Refuse = [Port](int Code) {
    throw ESocketError("Server nelze spustit na portu " + std::to_string(Port) + ". " + DescribeFailure(Code).Report);
  };
  const SOCKET Socket = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  if (Socket == INVALID_SOCKET) Refuse(WSAGetLastError());
  // Nobody else may take over the port while the game listens on it.
  const BOOL Exclusive = TRUE;
  setsockopt(Socket, SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&Exclusive), sizeof Exclusive);
  sockaddr_in Address{};
  Address.sin_family = AF_INET;
  Address.sin_addr.s_addr = htonl(INADDR_ANY);
  Address.sin_port = htons(u_short(Port));
  if (bind(Socket, reinterpret_cast<const sockaddr*>(&Address), sizeof Address) == SOCKET_ERROR ||
      listen(Socket, SOMAXCONN) == SOCKET_ERROR) {
    const int Code = WSAGetLastError();
    closesocket(Socket);
    Refuse(Code);
  }
  FSocket = Socket;
  FMessage = vcl::win32::AddSocketHandler([this](WPARAM Socket, LPARAM Event) { Notify(Socket, Event); });
  WatchForConnections();
}

void TServerListener::WatchForConnections() {
  WSAAsyncSelect(FSocket, vcl::win32::MessageWindow(), FMessage, FD_ACCEPT);
}

void TServerListener::Notify(WPARAM Socket, LPARAM Event) {
  if (SOCKET(Socket) == FSocket) {
    if (WSAGETSELECTEVENT(Event) == FD_ACCEPT) Accept();
    return;
  }
  // An accepted socket starts with the listener's notifications, until it
  // gets its own: whatever came for it in between goes to its connection.
  for (const auto& Connection : FConnections)
    if (TSocketLink::Of(Connection.get()).Socket() == SOCKET(Socket)) {
      TSocketLink::Of(Connection.get()).Notify(Socket, Event);
      return;
    }
}

void TServerListener::Accept() {
  for (;;) {
    sockaddr_in Peer{};
    int Length = sizeof Peer;
    const SOCKET Socket = accept(FSocket, reinterpret_cast<sockaddr*>(&Peer), &Length);
    if (Socket == INVALID_SOCKET) {
      // Asked anew once the queue is empty: under Wine, connections that come
      // while a handler's box stands at times go unreported otherwise.
      WatchForConnections();
      return;
    }
    auto Link = std::make_unique<TSocketLink>();
    TSocketLink& Events = *Link;
    FConnections.push_back(TSocketLink::Wrap(std::move(Link)));
    TCustomWinSocket* Connection = FConnections.back().get();
    Events.Events.Read = [this, Connection] {
      if (FOwner.OnClientRead) vcl::Invoke([&] { FOwner.OnClientRead(&FOwner, Connection); });
    };
    // A peer that hangs up is a disconnect, not an error.
    Events.Events.Closed = [this, Connection] { Retire(Connection); };
    Events.Events.Failed = [this, Connection](int Code, bool) { Fail(Connection, Code); };
    Events.Adopt(Socket, Peer);
    if (FOwner.OnClientConnect) vcl::Invoke([&] { FOwner.OnClientConnect(&FOwner, Connection); });
    // The handler may have ended the server.
    if (!FOwner.Active()) return;
  }
}

std::unique_ptr<TCustomWinSocket> TServerListener::Detach(TCustomWinSocket* Connection) {
  const auto Found = std::ranges::find_if(FConnections, [&](const auto& Live) { return Live.get() == Connection; });
  if (Found == FConnections.end()) return nullptr;
  std::unique_ptr<TCustomWinSocket> Detached = std::move(*Found);
  FConnections.erase(Found);
  TSocketLink::Of(Connection).Events = {};
  return Detached;
}

// Handlers may still hold the connection: it is freed once they have all returned.
static void FreeAtRest(std::unique_ptr<TCustomWinSocket> Connection) {
  vcl::AtRest([Raw = Connection.release()] { delete Raw; });
}

void TServerListener::Retire(TCustomWinSocket* Connection) {
  auto Detached = Detach(Connection);
  if (!Detached) return;
  if (FOwner.OnClientDisconnect) vcl::Invoke([&] { FOwner.OnClientDisconnect(&FOwner, Connection); });
  FreeAtRest(std::move(Detached));
}

void TServerListener::Fail(TCustomWinSocket* Connection, int Code) {
  auto Detached = Detach(Connection);
  if (!Detached) return;
  const TSocketFailure Failure = DescribeFailure(Code);
  TSocketLink::Of(Connection).Abort();
  vcl::Invoke([&] {
    int ErrorCode = Failure.Code;
    if (FOwner.OnClientError) FOwner.OnClientError(&FOwner, Connection, eeGeneral, ErrorCode);
    if (ErrorCode != 0) ShowMessageOfKind(FailureReport, Failure.Report);
  });
  FreeAtRest(std::move(Detached));
}
