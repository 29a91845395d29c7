#pragma once
#include <QPointer>
#include <QTcpSocket>
#include <functional>
#include <memory>
#include <string>

#include "SocketErrors.h"
#include "vcl/ScktComp.h"

// The toolkit socket behind a TCustomWinSocket. It is released with
// deleteLater, since a connection often ends inside one of its own signals.
class TSocketLink {
public:
  explicit TSocketLink(QTcpSocket* Socket) : FSocket(Socket) {}
  ~TSocketLink();
  TSocketLink(const TSocketLink&) = delete;
  TSocketLink& operator=(const TSocketLink&) = delete;

  QTcpSocket* Socket() const { return FSocket.data(); }

  // The toolkit reports a reset by the peer as an orderly close, and closes
  // its descriptor before it says so. A duplicate taken once the connection
  // is made keeps the connection's state readable until then.
  void Watch();
  bool ResetByPeer() const;

  static std::unique_ptr<TCustomWinSocket> Wrap(QTcpSocket* Socket);
  static QTcpSocket* SocketOf(const TCustomWinSocket* Wrapper) { return Wrapper->FLink->Socket(); }
  static TSocketLink& LinkOf(const TCustomWinSocket* Wrapper) { return *Wrapper->FLink; }

private:
  void Unwatch();

  QPointer<QTcpSocket> FSocket;
  int FWatch = -1;
};

// Calls Deliver for what has arrived, from the event loop rather than from
// inside the toolkit's signal: the toolkit does not signal a socket again
// while a handler of that signal runs, so what arrives while the read handler
// has a message box open would otherwise wait for the next bytes.
void DeliverReads(QTcpSocket* Socket, std::function<void()> Deliver);

// Keeps memory bounded whatever a peer sends: the kernel holds the rest.
inline constexpr qint64 ReadBufferLimit = 64 * 1024;

// Turns off the batching of small writes on a connected socket.
void SendAtOnce(QTcpSocket* Socket);

struct TSocketFailure {
  int Code;
  std::string Report;
};
TSocketFailure DescribeFailure(QAbstractSocket::SocketError Error, const QString& Detail);
