#include "SocketLink.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QHostAddress>
#include <utility>

#include "Bounded.h"
#include "SocketErrors.h"

TSocketLink::~TSocketLink() {
  Unwatch();
  if (!FSocket) return;
  QObject::disconnect(FSocket, nullptr, nullptr, nullptr);
  FSocket->abort();
  FSocket->deleteLater();
}

void TSocketLink::Watch() {
  Unwatch();
  if (FSocket && FSocket->socketDescriptor() >= 0) FWatch = ::dup(int(FSocket->socketDescriptor()));
}

void TSocketLink::Unwatch() {
  if (FWatch >= 0) ::close(std::exchange(FWatch, -1));
}

bool TSocketLink::ResetByPeer() const {
  tcp_info Info{};
  socklen_t Size = sizeof Info;
  if (FWatch < 0 || ::getsockopt(FWatch, IPPROTO_TCP, TCP_INFO, &Info, &Size) != 0) return false;
  // An orderly close leaves the connection half open; a reset ends it.
  return Info.tcpi_state == TCP_CLOSE;
}

void DeliverReads(QTcpSocket* Socket, std::function<void()> Deliver) {
  auto Posted = std::make_shared<bool>(false);
  QObject::connect(Socket, &QTcpSocket::readyRead, Socket, [Socket, Posted, Deliver = std::move(Deliver)] {
    if (std::exchange(*Posted, true)) return;
    QMetaObject::invokeMethod(
        Socket,
        [Socket, Posted, Deliver] {
          *Posted = false;
          if (Socket->bytesAvailable() > 0) Deliver();
        },
        Qt::QueuedConnection);
  });
}

void SendAtOnce(QTcpSocket* Socket) {
  // A board and the deselection that follows it must not wait for each other's acknowledgement.
  Socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
}

std::unique_ptr<TCustomWinSocket> TSocketLink::Wrap(QTcpSocket* Socket) {
  Socket->setReadBufferSize(ReadBufferLimit);
  SendAtOnce(Socket);
  auto Link = std::make_unique<TSocketLink>(Socket);
  TSocketLink* Raw = Link.get();
  // Connected now (accepted) or later (connecting): watched from then on,
  // and no longer once the toolkit has closed it, so the peer sees the close.
  if (Socket->state() == QAbstractSocket::ConnectedState) Raw->Watch();
  QObject::connect(Socket, &QTcpSocket::connected, Socket, [Raw] { Raw->Watch(); });
  QObject::connect(Socket, &QAbstractSocket::stateChanged, Socket, [Raw](QAbstractSocket::SocketState State) {
    if (State == QAbstractSocket::UnconnectedState) Raw->Unwatch();
  });
  return std::unique_ptr<TCustomWinSocket>(new TCustomWinSocket(std::move(Link)));
}

TSocketFailure DescribeFailure(QAbstractSocket::SocketError Error, const QString& Detail) {
  struct TKnown {
    QAbstractSocket::SocketError Error;
    int Code;
    TSocketFault Fault;
  };
  static constexpr TKnown Known[] = {
      {QAbstractSocket::ConnectionRefusedError, 111, TSocketFault::Refused},
      {QAbstractSocket::RemoteHostClosedError, 104, TSocketFault::ResetByPeer},
      {QAbstractSocket::HostNotFoundError, 113, TSocketFault::HostNotFound},
      {QAbstractSocket::SocketAccessError, 13, TSocketFault::AccessDenied},
      {QAbstractSocket::SocketResourceError, 24, TSocketFault::OutOfResources},
      {QAbstractSocket::SocketTimeoutError, 110, TSocketFault::TimedOut},
      {QAbstractSocket::NetworkError, 101, TSocketFault::NetworkDown},
      {QAbstractSocket::AddressInUseError, 98, TSocketFault::PortInUse},
      {QAbstractSocket::SocketAddressNotAvailableError, 99, TSocketFault::AddressNotHere},
  };
  for (const TKnown& Entry : Known)
    if (Entry.Error == Error) return {Entry.Code, SocketReport(Entry.Code, Entry.Fault)};
  return {5, SocketReport(5, Detail.toStdString())};
}

TCustomWinSocket::TCustomWinSocket(std::unique_ptr<TSocketLink> Link) : FLink(std::move(Link)) {}

TCustomWinSocket::~TCustomWinSocket() = default;

int TCustomWinSocket::SendText(std::string_view Text) {
  QTcpSocket* Socket = FLink->Socket();
  if (!Socket || Socket->state() != QAbstractSocket::ConnectedState) return 0;
  // Straight to the system while nothing waits in the toolkit's buffer: its
  // own way arms and disarms a write notifier around every message, which
  // costs a click more than the send itself. What the system does not take
  // now is queued behind, in order.
  std::size_t Sent = 0;
  if (Socket->bytesToWrite() == 0) {
    const ssize_t Direct =
        ::send(int(Socket->socketDescriptor()), Text.data(), Text.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
    if (Direct > 0) Sent = std::size_t(Direct);
  }
  if (Sent == Text.size()) return int(Sent);
  const qint64 Written = Socket->write(Text.data() + Sent, qint64(Text.size() - Sent));
  // Hand the bytes to the system now: the program may end right after.
  Socket->flush();
  return Written < 0 ? (Sent > 0 ? int(Sent) : -1) : int(Sent + std::size_t(Written));
}

std::string TCustomWinSocket::ReceiveText() {
  QTcpSocket* Socket = FLink->Socket();
  if (!Socket || !Socket->isOpen()) return {};
  const QByteArray Bytes = Socket->readAll();
  return {Bytes.constData(), std::size_t(Bytes.size())};
}

int TCustomWinSocket::ReceiveLength() const {
  QTcpSocket* Socket = FLink->Socket();
  return Socket ? int(Socket->bytesAvailable()) : 0;
}

static std::string NameOf(const std::string& Address) {
  sockaddr_in Peer{};
  Peer.sin_family = AF_INET;
  if (::inet_pton(AF_INET, Address.c_str(), &Peer.sin_addr) != 1) return {};
  char Name[NI_MAXHOST] = {};
  if (::getnameinfo(reinterpret_cast<const sockaddr*>(&Peer), sizeof Peer, Name, sizeof Name, nullptr, 0,
                    NI_NAMEREQD) != 0)
    return {};
  return Name;
}

std::string TCustomWinSocket::RemoteHost() const {
  const std::string Address = RemoteAddress();
  if (Address.empty()) return {};
  return vcl::WithinBound([Address] { return NameOf(Address); }, vcl::LookupBound).value_or(std::string());
}

std::string TCustomWinSocket::RemoteAddress() const {
  QTcpSocket* Socket = FLink->Socket();
  if (!Socket || Socket->peerAddress().isNull()) return {};
  bool IsIPv4 = false;
  const quint32 IPv4 = Socket->peerAddress().toIPv4Address(&IsIPv4);
  return (IsIPv4 ? QHostAddress(IPv4) : Socket->peerAddress()).toString().toStdString();
}

bool TCustomWinSocket::Connected() const {
  QTcpSocket* Socket = FLink->Socket();
  return Socket && Socket->state() == QAbstractSocket::ConnectedState;
}

void TCustomWinSocket::Close() {
  if (QTcpSocket* Socket = FLink->Socket()) Socket->disconnectFromHost();
}
