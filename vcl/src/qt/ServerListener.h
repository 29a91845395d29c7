#pragma once
// Private to the layer: what listens behind a TServerSocket and holds its
// connections.
#include <QTcpServer>
#include <memory>
#include <vector>

#include "SocketLink.h"
#include "vcl/ScktComp.h"

class TServerListener {
public:
  explicit TServerListener(TServerSocket& Owner) : FOwner(Owner) {}
  ~TServerListener() {
    FConnections.clear();
    FServer.reset();
  }
  TServerListener(const TServerListener&) = delete;
  TServerListener& operator=(const TServerListener&) = delete;

  bool Listening() const { return FServer && FServer->isListening(); }
  void Listen(int Port);

private:
  void Accept();
  bool Live(const TCustomWinSocket* Connection) const;
  std::unique_ptr<TCustomWinSocket> Detach(TCustomWinSocket* Connection);
  void Retire(TCustomWinSocket* Connection);
  void Fail(TCustomWinSocket* Connection, QAbstractSocket::SocketError Error);

  TServerSocket& FOwner;
  std::unique_ptr<QTcpServer> FServer;
  std::vector<std::unique_ptr<TCustomWinSocket>> FConnections;
};
