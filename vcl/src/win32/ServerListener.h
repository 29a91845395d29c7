#pragma once
// Private to the layer: what listens behind a TServerSocket and holds its
// connections.
#include <memory>
#include <vector>

#include "SocketLink.h"
#include "vcl/ScktComp.h"

class TServerListener {
public:
  explicit TServerListener(TServerSocket& Owner) : FOwner(Owner) {}
  ~TServerListener();
  TServerListener(const TServerListener&) = delete;
  TServerListener& operator=(const TServerListener&) = delete;

  bool Listening() const { return FSocket != INVALID_SOCKET; }
  void Listen(int Port);

private:
  void Notify(WPARAM Socket, LPARAM Event);
  void Accept();
  void WatchForConnections();
  std::unique_ptr<TCustomWinSocket> Detach(TCustomWinSocket* Connection);
  void Retire(TCustomWinSocket* Connection);
  void Fail(TCustomWinSocket* Connection, int Code);

  TServerSocket& FOwner;
  SOCKET FSocket = INVALID_SOCKET;
  UINT FMessage = 0;
  std::vector<std::unique_ptr<TCustomWinSocket>> FConnections;
};
