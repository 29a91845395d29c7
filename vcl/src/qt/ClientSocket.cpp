#include <QHostAddress>
#include <QTimer>
#include <QtEndian>

#include "Host.h"
#include "IPv4.h"
#include "SocketLink.h"
#include "vcl/Dialogs.h"
#include "vcl/SysUtils.h"

namespace {

// An address that does not answer is reported instead of waiting minutes for the system.
constexpr int ConnectTimeoutMs = 10000;

QTimer* ConnectTimer(QTcpSocket* Socket) { return Socket->findChild<QTimer*>(); }

}  // namespace

void FailConnection(TClientSocket& Owner, QAbstractSocket::SocketError Error);

TClientSocket::TClientSocket(TComponent* AOwner) : TComponent(AOwner) {
  auto* Socket = new QTcpSocket;
  FSocket = TSocketLink::Wrap(Socket);
  auto* Timer = new QTimer(Socket);
  Timer->setSingleShot(true);
  DeliverReads(Socket, [this] {
    if (OnRead) vcl::Invoke([this] { OnRead(this, FSocket.get()); });
  });
  QObject::connect(Socket, &QTcpSocket::connected, Timer, &QTimer::stop);
  QObject::connect(Socket, &QTcpSocket::connected, Socket, [Socket] { SendAtOnce(Socket); });
  QObject::connect(Socket, &QAbstractSocket::errorOccurred, Socket, [this](QAbstractSocket::SocketError Error) {
    // The server hanging up only ends the client role; a reset is an error.
    if (Error == QAbstractSocket::RemoteHostClosedError && !TSocketLink::LinkOf(FSocket.get()).ResetByPeer()) return;
    FailConnection(*this, Error);
  });
  QObject::connect(Timer, &QTimer::timeout, Socket,
                   [this] { FailConnection(*this, QAbstractSocket::SocketTimeoutError); });
}

TClientSocket::~TClientSocket() = default;

// Reports a failed connection through OnError and, unless the handler clears
// the code, once more in the layer's own words.
void FailConnection(TClientSocket& Owner, QAbstractSocket::SocketError Error) {
  QTcpSocket* Socket = TSocketLink::SocketOf(Owner.Socket());
  ConnectTimer(Socket)->stop();
  const TErrorEvent Event = Socket->state() == QAbstractSocket::ConnectedState ? eeGeneral : eeConnect;
  const TSocketFailure Failure = DescribeFailure(Error, Socket->errorString());
  Socket->abort();
  vcl::Invoke([&] {
    int Code = Failure.Code;
    if (Owner.OnError) Owner.OnError(&Owner, Owner.Socket(), Event, Code);
    if (Code != 0) ShowMessageOfKind(FailureReport, Failure.Report);
  });
}

static bool Idle(const TCustomWinSocket* Socket) {
  return TSocketLink::SocketOf(Socket)->state() == QAbstractSocket::UnconnectedState;
}

void TClientSocket::SetPort(int Value) {
  if (Value == FPort) return;
  if (Value < 1 || Value > 65535) throw ESocketError("Port " + std::to_string(Value) + " není v rozsahu 1 až 65535");
  if (!Idle(FSocket.get())) throw ESocketError("Port nelze změnit během spojení");
  FPort = Value;
}

void TClientSocket::SetAddress(const std::string& Value) {
  if (Value == FAddress) return;
  if (!Idle(FSocket.get())) throw ESocketError("Adresu nelze změnit během spojení");
  FAddress = Value;
}

bool TClientSocket::Active() const { return FSocket->Connected(); }

void TClientSocket::SetActive(bool Value) {
  QTcpSocket* Socket = TSocketLink::SocketOf(FSocket.get());
  if (!Value) {
    ConnectTimer(Socket)->stop();
    Socket->abort();
    return;
  }
  if (!Idle(FSocket.get())) return;
  const vcl::TIPv4 Host = vcl::ConnectAddress(FAddress);
  if (FPort < 1) throw ESocketError("Port není nastaven");
  Socket->connectToHost(QHostAddress(qFromBigEndian<quint32>(Host.data())), quint16(FPort));
  ConnectTimer(Socket)->start(ConnectTimeoutMs);
}
