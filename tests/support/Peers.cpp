#include "Peers.h"

#include <cstring>
#include <random>

#include "Driver.h"
#include "SocketApi.h"

const int ConnectionRefusedError = RefusedCode;
const int ConnectionResetError = ResetCode;

namespace {

TSocketHandle Handle(std::uintptr_t Socket) { return TSocketHandle(Socket); }
bool Open(std::uintptr_t Socket) { return Handle(Socket) != NoSocket; }

sockaddr_in Address(const TIPv4Address& Host, int Port) {
  sockaddr_in Address{};
  Address.sin_family = AF_INET;
  Address.sin_port = htons(std::uint16_t(Port));
  static_assert(sizeof Address.sin_addr == sizeof Host);
  std::memcpy(&Address.sin_addr, Host.data(), sizeof Host);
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

// Whether a connect under way has ended, in success or failure, by now.
bool Connected(TSocketHandle Socket) {
  fd_set Written;
  fd_set Failed;
  FD_ZERO(&Written);
  FD_ZERO(&Failed);
  FD_SET(Socket, &Written);
  FD_SET(Socket, &Failed);
  timeval Now{0, 0};
  return select(int(Socket) + 1, nullptr, &Written, &Failed, &Now) > 0;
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
  // Below the range that the systems hand out to outgoing connections
  // (32768 up on Linux, 49152 up on Windows): a connection made meanwhile,
  // by this test or another program, never takes the port before the test does.
  static std::mt19937 Random{std::random_device{}()};
  std::uniform_int_distribution<int> Ports(20000, 32767);
  for (;;) {
    const int Port = Ports(Random);
    const TSocketHandle Probe = socket(AF_INET, SOCK_STREAM, 0);
    const sockaddr_in Any = Address(EveryAddress, Port);
    const bool Free = bind(Probe, reinterpret_cast<const sockaddr*>(&Any), sizeof Any) == 0;
    CloseSocket(Probe);
    if (Free) return Port;
  }
}

ScriptedPeer::~ScriptedPeer() {
  if (Open(FSocket)) CloseSocket(Handle(FSocket));
}

bool ScriptedPeer::Connect(int Port) {
  StartSockets();
  const TSocketHandle Socket = socket(AF_INET, SOCK_STREAM, 0);
  const sockaddr_in Far = Address(Loopback, Port);
  // The event loop goes on while the connection is made.
  SetBlocking(Socket, false);
  const bool Begun = connect(Socket, reinterpret_cast<const sockaddr*>(&Far), sizeof Far) == 0 || ConnectGoesOn();
  int Error = 0;
  socklen_t Size = sizeof Error;
  if (!Begun || !WaitUntil([Socket] { return Connected(Socket); }) ||
      getsockopt(Socket, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&Error), &Size) != 0 || Error != 0) {
    CloseSocket(Socket);
    return false;
  }
  SetBlocking(Socket, true);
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

bool TListener::Listen(int Port, const TIPv4Address& Host) {
  StartSockets();
  const TSocketHandle Socket = socket(AF_INET, SOCK_STREAM, 0);
  const sockaddr_in Near = Address(Host, Port);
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

TStrangers::TStrangers(int Port, int Count, TThen Then, std::string From)
    : FThread([this, Port, Count, Then, From = std::move(From)] { Run(Port, Count, Then, From); }) {}

TStrangers::~TStrangers() {
  FStop = true;
  FThread.join();
  for (const std::uintptr_t Socket : FHeld) CloseSocket(Handle(Socket));
}

void TStrangers::Run(int Port, int Count, TThen Then, const std::string& From) {
  StartSockets();
  sockaddr_in Near = Address(EveryAddress, 0);
  inet_pton(AF_INET, From.c_str(), &Near.sin_addr);
  const sockaddr_in Far = Address(Loopback, Port);
  for (int i = 0; i < Count && !FStop; ++i) {
    const TSocketHandle Socket = socket(AF_INET, SOCK_STREAM, 0);
    // Waits as long as a program that does not accept makes it, until the test ends.
    SetBlocking(Socket, false);
    const bool Begun = bind(Socket, reinterpret_cast<const sockaddr*>(&Near), sizeof Near) == 0 &&
                       (connect(Socket, reinterpret_cast<const sockaddr*>(&Far), sizeof Far) == 0 || ConnectGoesOn());
    while (Begun && !FStop && !Connected(Socket)) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    int Error = 0;
    socklen_t Size = sizeof Error;
    if (!Begun || FStop || getsockopt(Socket, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&Error), &Size) != 0 ||
        Error != 0) {
      CloseSocket(Socket);
      break;
    }
    ++FConnected;
    if (Then == TThen::Hold) {
      FHeld.push_back(std::uintptr_t(Socket));
      continue;
    }
    if (Then == TThen::Reset) {
      const linger Abortive{1, 0};
      setsockopt(Socket, SOL_SOCKET, SO_LINGER, reinterpret_cast<const char*>(&Abortive), sizeof Abortive);
    }
    CloseSocket(Socket);
  }
  FDone = true;
}
