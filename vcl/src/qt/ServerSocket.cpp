#include <QTcpServer>
#include <algorithm>

#include "Host.h"
#include "ServerListener.h"
#include "vcl/Dialogs.h"
#include "vcl/SysUtils.h"

void TServerListener::Listen(int Port) {
  FServer = std::make_unique<QTcpServer>();
  if (!FServer->listen(QHostAddress::AnyIPv4, quint16(Port))) {
    const TSocketFailure Failure = DescribeFailure(FServer->serverError(), FServer->errorString());
    FServer.reset();
    throw ESocketError("Server nelze spustit na portu " + std::to_string(Port) + ". " + Failure.Report);
  }
  QObject::connect(FServer.get(), &QTcpServer::newConnection, FServer.get(), [this] { Accept(); });
}

void TServerListener::Accept() {
  while (QTcpSocket* Socket = FServer->nextPendingConnection()) {
    FConnections.push_back(TSocketLink::Wrap(Socket));
    TCustomWinSocket* Connection = FConnections.back().get();
    DeliverReads(Socket, [this, Connection] {
      // A read posted before the connection ended finds it gone.
      if (Live(Connection) && FOwner.OnClientRead) vcl::Invoke([&] { FOwner.OnClientRead(&FOwner, Connection); });
    });
    QObject::connect(Socket, &QTcpSocket::disconnected, Socket, [this, Connection] { Retire(Connection); });
    QObject::connect(
        Socket, &QAbstractSocket::errorOccurred, Socket, [this, Connection](QAbstractSocket::SocketError Error) {
          // A peer that hangs up is a disconnect; one that resets is an error.
          if (Error == QAbstractSocket::RemoteHostClosedError && !TSocketLink::LinkOf(Connection).ResetByPeer()) return;
          Fail(Connection, Error);
        });
    if (FOwner.OnClientConnect) vcl::Invoke([&] { FOwner.OnClientConnect(&FOwner, Connection); });
  }
}

bool TServerListener::Live(const TCustomWinSocket* Connection) const {
  return std::ranges::any_of(FConnections, [&](const auto& Held) { return Held.get() == Connection; });
}

std::unique_ptr<TCustomWinSocket> TServerListener::Detach(TCustomWinSocket* Connection) {
  const auto Found = std::ranges::find_if(FConnections, [&](const auto& Live) { return Live.get() == Connection; });
  if (Found == FConnections.end()) return nullptr;
  std::unique_ptr<TCustomWinSocket> Detached = std::move(*Found);
  FConnections.erase(Found);
  QObject::disconnect(TSocketLink::SocketOf(Connection), nullptr, nullptr, nullptr);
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

void TServerListener::Fail(TCustomWinSocket* Connection, QAbstractSocket::SocketError Error) {
  auto Detached = Detach(Connection);
  if (!Detached) return;
  const TSocketFailure Failure = DescribeFailure(Error, TSocketLink::SocketOf(Connection)->errorString());
  TSocketLink::SocketOf(Connection)->abort();
  vcl::Invoke([&] {
    int Code = Failure.Code;
    if (FOwner.OnClientError) FOwner.OnClientError(&FOwner, Connection, eeGeneral, Code);
    if (Code != 0) ShowMessageOfKind(FailureReport, Failure.Report);
  });
  FreeAtRest(std::move(Detached));
}
