#include "Peers.h"

#include "Driver.h"
#include "SocketApi.h"

const int ConnectionRefusedError = RefusedCode;
const int ConnectionResetError = ResetCode;

namespace {

TSocketHandle Handle(std::uintptr_t Socket) { return TSocketHandle(Socket); }
bool Open(std::uintptr_t Socket) { return Handle(Socket) != NoSocket; }

sockaddr_in Address(std::uint32_t Host, int Port) {
  sockaddr_in Address{};
  Address.sin_family = AF_INET;
  Address.sin_port = htons(std::uint16_t(Port));
  Address.sin_addr.s_addr = htonl(Host);
  return Address;
}

// Whether the socket has something to read, or a connection to accept, now.
bool Readable(TSocketHandle Socket) {
  fd_set Set;
  FD_ZERO(&Set);
  FD_SET(Socket, &Set);
  timeval Now{0, 0};
  return select(int(Socket) + 1, &Set, nullptr, nullptr, &Now) > 0;
}

int BoundPort(TSocketHandle Socket) {
  sockaddr_in Bound{};
  socklen_t Size = sizeof Bound;
  getsockname(Socket, reinterpret_cast<sockaddr*>(&Bound), &Size);
  return ntohs(Bound.sin_port);
}

}  // namespace

int FreePort() {
  StartSockets();
  const TSocketHandle Probe = socket(AF_INET, SOCK_STREAM, 0);
  const sockaddr_in Any = Address(INADDR_LOOPBACK, 0);
  bind(Probe, reinterpret_cast<const sockaddr*>(&Any), sizeof Any);
  const int Port = BoundPort(Probe);
  CloseSocket(Probe);
  return Port;
}

ScriptedPeer::~ScriptedPeer() {
  if (Open(FSocket)) CloseSocket(Handle(FSocket));
}

bool ScriptedPeer::Connect(int Port) {
  StartSockets();
  const TSocketHandle Socket = socket(AF_INET, SOCK_STREAM, 0);
  const sockaddr_in Far = Address(INADDR_LOOPBACK, Port);
  if (connect(Socket, reinterpret_cast<const sockaddr*>(&Far), sizeof Far) != 0) {
    CloseSocket(Socket);
    return false;
  }
  FSocket = std::uintptr_t(Socket);
  return true;
}

void ScriptedPeer::Send(std::string_view Bytes) { SendAll(Bytes); }

bool ScriptedPeer::SendAll(std::string_view Bytes) {
  while (!Bytes.empty()) {
    const int Sent = int(send(Handle(FSocket), Bytes.data(), int(Bytes.size()), SendFlags));
    if (Sent <= 0) return false;
    Bytes.remove_prefix(std::size_t(Sent));
  }
  return true;
}

bool ScriptedPeer::ReadWaiting() {
  if (!Open(FSocket) || FEnded) return false;
  char Buffer[64 * 1024];
  while (Readable(Handle(FSocket))) {
    const int Got = int(recv(Handle(FSocket), Buffer, int(sizeof Buffer), 0));
    if (Got <= 0) {
      FEnded = true;
      return false;
    }
    FReceived.append(Buffer, std::size_t(Got));
  }
  return true;
}

std::string ScriptedPeer::Received() {
  ReadWaiting();
  return FReceived;
}

std::string ScriptedPeer::WaitReceived(std::size_t Count, std::chrono::milliseconds Timeout) {
  WaitUntil([&] { return Received().size() >= Count; }, Timeout);
  return FReceived;
}

std::string ScriptedPeer::Take(std::size_t Count, std::chrono::milliseconds Timeout) {
  WaitReceived(Count, Timeout);
  const std::string Taken = FReceived.substr(0, Count);
  FReceived.erase(0, Taken.size());
  return Taken;
}

void ScriptedPeer::Forget() {
  ReadWaiting();
  FReceived.clear();
}

void ScriptedPeer::Close() {
  // Whatever is unread would turn the close into a reset.
  ReadWaiting();
  shutdown(Handle(FSocket), StopSending);
}

void ScriptedPeer::Reset() {
  const linger Abortive{1, 0};
  setsockopt(Handle(FSocket), SOL_SOCKET, SO_LINGER, reinterpret_cast<const char*>(&Abortive), sizeof Abortive);
  CloseSocket(Handle(FSocket));
  FSocket = std::uintptr_t(NoSocket);
}

void ScriptedPeer::Abort() { shutdown(Handle(FSocket), StopBoth); }

bool ScriptedPeer::WaitDisconnected(std::chrono::milliseconds Timeout) {
  return WaitUntil([this] { return !ReadWaiting(); }, Timeout);
}

TListener::~TListener() {
  if (Open(FSocket)) CloseSocket(Handle(FSocket));
}

bool TListener::Listen(int Port, bool EveryAddress) {
  StartSockets();
  const TSocketHandle Socket = socket(AF_INET, SOCK_STREAM, 0);
  const sockaddr_in Near = Address(EveryAddress ? INADDR_ANY : INADDR_LOOPBACK, Port);
  if (bind(Socket, reinterpret_cast<const sockaddr*>(&Near), sizeof Near) != 0 || listen(Socket, 16) != 0) {
    CloseSocket(Socket);
    return false;
  }
  FSocket = std::uintptr_t(Socket);
  FPort = BoundPort(Socket);
  return true;
}

bool TListener::Pending() { return Open(FSocket) && Readable(Handle(FSocket)); }

std::unique_ptr<ScriptedPeer> TListener::Accept(std::chrono::milliseconds Timeout) {
  if (!WaitUntil([this] { return Pending(); }, Timeout)) return nullptr;
  auto Peer = std::make_unique<ScriptedPeer>();
  Peer->FSocket = std::uintptr_t(accept(Handle(FSocket), nullptr, nullptr));
  return Peer;
}
