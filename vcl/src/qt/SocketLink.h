#pragma once
#include <QPointer>
#include <QTcpSocket>
#include <memory>
#include <string>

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

  static std::unique_ptr<TCustomWinSocket> Wrap(QTcpSocket* Socket);
  static QTcpSocket* SocketOf(const TCustomWinSocket* Wrapper) { return Wrapper->FLink->Socket(); }

private:
  QPointer<QTcpSocket> FSocket;
};

// Keeps memory bounded whatever a peer sends: the kernel holds the rest.
inline constexpr qint64 ReadBufferLimit = 64 * 1024;

// Turns off the batching of small writes on a connected socket.
void SendAtOnce(QTcpSocket* Socket);

struct TSocketFailure {
  int Code;
  std::string Report;
};
TSocketFailure DescribeFailure(QAbstractSocket::SocketError Error, const QString& Detail);
