#include "SocketLink.h"

#include <ws2tcpip.h>

#include <algorithm>
#include <utility>

#include "Bounded.h"
#include "SocketErrors.h"

void StartWinsock() {
  static const bool Started = [] {
    WSADATA Data;
    return WSAStartup(MAKEWORD(2, 2), &Data) == 0;
  }();
  (void)Started;
}

namespace {

// The peer's name, empty when the system finds none.
std::string NameOf(const sockaddr_in& Peer) {
  wchar_t Name[NI_MAXHOST];
  const auto* Address = reinterpret_cast<const sockaddr*>(&Peer);
  if (GetNameInfoW(Address, sizeof Peer, Name, NI_MAXHOST, nullptr, 0, NI_NAMEREQD) != 0) return {};
  return Narrow(Name);
}

std::string SystemMessage(int Code) {
  wchar_t* Buffer = nullptr;
  const DWORD Length =
      FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                     nullptr, DWORD(Code), 0, reinterpret_cast<wchar_t*>(&Buffer), 0, nullptr);
  std::wstring Text = Length && Buffer ? std::wstring(Buffer, Length) : std::wstring();
  LocalFree(Buffer);
  while (!Text.empty() && (Text.back() == L'\n' || Text.back() == L'\r' || Text.back() == L' ' || Text.back() == L'.'))
    Text.pop_back();
  return Narrow(Text);
}

std::string DottedText(const sockaddr_in& Address) {
  const auto* Bytes = reinterpret_cast<const unsigned char*>(&Address.sin_addr);
  return std::to_string(Bytes[0]) + "." + std::to_string(Bytes[1]) + "." + std::to_string(Bytes[2]) + "." +
         std::to_string(Bytes[3]);
}

// The link that Self stands for, or nullptr once it is gone. Holds no
// reference past the call: a handler may free the link while it is notified,
// and the notification must then find it gone.
TSocketLink* Alive(const std::weak_ptr<TSocketLink*>& Self) {
  const auto Link = Self.lock();
  return Link ? *Link : nullptr;
}

// A board and the deselection that follows it must not wait for each other's acknowledgement.
void SendAtOnce(SOCKET Socket) {
  const BOOL On = TRUE;
  setsockopt(Socket, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&On), sizeof On);
}

}  // namespace

TSocketFailure DescribeFailure(int Code) {
  struct TKnown {
    int Code;
    TSocketFault Fault;
  };
  static constexpr TKnown Known[] = {
      {WSAECONNREFUSED, TSocketFault::Refused},    {WSAECONNRESET, TSocketFault::ResetByPeer},
      {WSAECONNABORTED, TSocketFault::Aborted},    {WSAEHOSTUNREACH, TSocketFault::HostNotFound},
      {WSAEACCES, TSocketFault::AccessDenied},     {WSAEMFILE, TSocketFault::OutOfResources},
      {WSAENOBUFS, TSocketFault::OutOfResources},  {WSAETIMEDOUT, TSocketFault::TimedOut},
      {WSAENETUNREACH, TSocketFault::NetworkDown}, {WSAENETDOWN, TSocketFault::NetworkDown},
      {WSAEADDRINUSE, TSocketFault::PortInUse},    {WSAEADDRNOTAVAIL, TSocketFault::AddressNotHere},
  };
  for (const TKnown& Entry : Known)
    if (Entry.Code == Code) return {Code, SocketReport(Code, Entry.Fault)};
  return {Code, SocketReport(Code, SystemMessage(Code))};
}

TSocketLink::~TSocketLink() { Release(); }

std::unique_ptr<TCustomWinSocket> TSocketLink::Wrap(std::unique_ptr<TSocketLink> Link) {
  return std::unique_ptr<TCustomWinSocket>(new TCustomWinSocket(std::move(Link)));
}

void TSocketLink::Watch(long Wanted) {
  if (!FMessage)
    FMessage = vcl::win32::AddSocketHandler([Self = std::weak_ptr<TSocketLink*>(FSelf)](WPARAM Socket, LPARAM Event) {
      if (TSocketLink* Link = Alive(Self)) Link->Notify(Socket, Event);
    });
  // Also makes the socket non-blocking.
  WSAAsyncSelect(FSocket, vcl::win32::MessageWindow(), FMessage, Wanted);
}

void TSocketLink::Adopt(SOCKET Socket, const sockaddr_in& Peer) {
  FSocket = Socket;
  FPeer = Peer;
  FPeerText = DottedText(Peer);
  FState = TState::Open;
  SendAtOnce(FSocket);
  Watch(FD_READ | FD_WRITE | FD_CLOSE);
}

void TSocketLink::Connect(const in_addr& Address, int Port, unsigned TimeoutMs) {
  StartWinsock();
  Release();
  FPeerText.clear();
  FSocket = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  if (FSocket == INVALID_SOCKET) {
    FState = TState::Connecting;
    FailLater(WSAGetLastError());
    return;
  }
  FState = TState::Connecting;
  Watch(FD_CONNECT | FD_READ | FD_WRITE | FD_CLOSE);
  FPeer = {};
  FPeer.sin_family = AF_INET;
  FPeer.sin_addr = Address;
  FPeer.sin_port = htons(u_short(Port));
  if (connect(FSocket, reinterpret_cast<const sockaddr*>(&FPeer), sizeof FPeer) == SOCKET_ERROR &&
      WSAGetLastError() != WSAEWOULDBLOCK) {
    FailLater(WSAGetLastError());
    return;
  }
  // An address that does not answer is reported instead of waiting for the system.
  FTimer = vcl::win32::AddTimer(TimeoutMs, [this] { Fail(WSAETIMEDOUT); });
}

void TSocketLink::Release() {
  if (FTimer) vcl::win32::RemoveTimer(std::exchange(FTimer, 0));
  if (FSocket != INVALID_SOCKET) {
    WSAAsyncSelect(FSocket, vcl::win32::MessageWindow(), 0, 0);
    closesocket(std::exchange(FSocket, INVALID_SOCKET));
  }
  if (FMessage) vcl::win32::RemoveSocketHandler(std::exchange(FMessage, 0));
  FQueued.clear();
  FState = TState::Idle;
  ++FGeneration;
}

void TSocketLink::Abort() { Release(); }

void TSocketLink::Fail(int Code) {
  const bool WasOpen = FState == TState::Open || FState == TState::Closing;
  Release();
  // A copy: the owner may clear the events while they run.
  if (const auto Failed = Events.Failed) Failed(Code, WasOpen);
}

void TSocketLink::FailLater(int Code) {
  const bool WasOpen = FState == TState::Open || FState == TState::Closing;
  // No more sends or notifications from here on; the report comes from the loop.
  Release();
  vcl::win32::Post([Self = std::weak_ptr<TSocketLink*>(FSelf), Generation = FGeneration, Code, WasOpen] {
    TSocketLink* Link = Alive(Self);
    if (!Link || Link->FGeneration != Generation) return;
    if (const auto Failed = Link->Events.Failed) Failed(Code, WasOpen);
  });
}

void TSocketLink::Close() {
  if (FState != TState::Open) return;
  FState = TState::Closing;
  if (FQueued.empty()) Flush();
}

void TSocketLink::Flush() {
  while (!FQueued.empty()) {
    const int Sent = send(FSocket, FQueued.data(), int(std::min<std::size_t>(FQueued.size(), 1 << 20)), 0);
    if (Sent == SOCKET_ERROR) {
      if (WSAGetLastError() == WSAEWOULDBLOCK) return;
      FailLater(WSAGetLastError());
      return;
    }
    FQueued.erase(0, std::size_t(Sent));
  }
  if (FState != TState::Closing) return;
  // All has gone: the connection ends in order, and the owner hears of it from the loop.
  shutdown(FSocket, SD_SEND);
  Release();
  vcl::win32::Post([Self = std::weak_ptr<TSocketLink*>(FSelf), Generation = FGeneration] {
    TSocketLink* Link = Alive(Self);
    if (!Link || Link->FGeneration != Generation) return;
    if (const auto Closed = Link->Events.Closed) Closed();
  });
}

void TSocketLink::Opened() {
  if (FTimer) vcl::win32::RemoveTimer(std::exchange(FTimer, 0));
  FState = TState::Open;
  FPeerText = DottedText(FPeer);
  SendAtOnce(FSocket);
}

int TSocketLink::Send(std::string_view Text) {
  if (FState != TState::Open) return 0;
  std::size_t Sent = 0;
  if (FQueued.empty()) {
    const int Direct = send(FSocket, Text.data(), int(Text.size()), 0);
    if (Direct == SOCKET_ERROR) {
      const int Code = WSAGetLastError();
      if (Code != WSAEWOULDBLOCK) {
        FailLater(Code);
        return -1;
      }
    } else {
      Sent = std::size_t(Direct);
    }
  }
  // What the kernel does not take now goes when it takes more (FD_WRITE).
  const bool Short = Sent > 0 && Sent < Text.size();
  FQueued.append(Text.substr(Sent));
  // Winsock announces FD_WRITE again only after a send has been refused, and
  // a send that takes a part is no refusal: sending on until one is refused
  // brings the announcement.
  if (Short) Flush();
  return int(Text.size());
}

std::string TSocketLink::Receive() {
  if (FState != TState::Open && FState != TState::Closing) return {};
  // Every read runs on the loop's one thread, so one buffer serves them all:
  // a read costs what it brings, not what it might have brought.
  static char Buffer[ReadLimit];
  const int Got = recv(FSocket, Buffer, ReadLimit, 0);
  return Got > 0 ? std::string(Buffer, std::size_t(Got)) : std::string();
}

u_long TSocketLink::Waiting() const {
  if (FState != TState::Open && FState != TState::Closing) return 0;
  u_long Bytes = 0;
  return ioctlsocket(FSocket, FIONREAD, &Bytes) == 0 ? Bytes : 0;
}

int TSocketLink::Available() const { return int(std::min<u_long>(Waiting(), ReadLimit)); }

void TSocketLink::Notify(WPARAM Socket, LPARAM Event) {
  if (SOCKET(Socket) != FSocket || FSocket == INVALID_SOCKET) return;
  const int Error = WSAGETSELECTERROR(Event);
  const std::weak_ptr<TSocketLink*> Self = FSelf;
  const unsigned Generation = FGeneration;
  const auto Gone = [&] { return Self.expired() || FGeneration != Generation; };
  switch (WSAGETSELECTEVENT(Event)) {
    case FD_CONNECT:
      if (FState != TState::Connecting) return;
      if (Error) {
        Fail(Error);
        return;
      }
      Opened();
      return;
    case FD_READ:
      if (Error) {
        Fail(Error);
        return;
      }
      // A busy connection would keep timers and paints waiting: they go first.
      vcl::win32::LetTimersAndPaintsThrough();
      if (Gone() || (FState != TState::Open && FState != TState::Closing)) return;
      if (const auto Read = Events.Read) Read();
      return;
    case FD_WRITE:
      if (Error) {
        Fail(Error);
        return;
      }
      Flush();
      return;
    case FD_CLOSE: {
      if (Error) {
        Fail(Error);
        return;
      }
      // What arrived before the end is offered first, one read at a time, as
      // long as the reader takes some. Progress is judged by all that waits,
      // not by what one read may take.
      for (u_long Left = Waiting(); Left > 0 && Events.Read;) {
        const auto Read = Events.Read;
        Read();
        if (Gone()) return;
        const u_long Now = Waiting();
        if (Now >= Left) break;
        Left = Now;
      }
      Release();
      if (const auto Closed = Events.Closed) Closed();
      return;
    }
    default: return;
  }
}

std::string TSocketLink::RemoteHost() const {
  if (FPeerText.empty()) return {};
  const std::string Name =
      vcl::WithinBound([Peer = FPeer] { return NameOf(Peer); }, vcl::LookupBound).value_or(std::string());
  return Name == FPeerText ? std::string() : Name;
}

TCustomWinSocket::TCustomWinSocket(std::unique_ptr<TSocketLink> Link) : FLink(std::move(Link)) {}

TCustomWinSocket::~TCustomWinSocket() = default;

int TCustomWinSocket::SendText(std::string_view Text) { return FLink->Send(Text); }

std::string TCustomWinSocket::ReceiveText() { return FLink->Receive(); }

int TCustomWinSocket::ReceiveLength() const { return FLink->Available(); }

std::string TCustomWinSocket::RemoteHost() const { return FLink->RemoteHost(); }

std::string TCustomWinSocket::RemoteAddress() const { return FLink->RemoteAddress(); }

bool TCustomWinSocket::Connected() const { return FLink->Open(); }

void TCustomWinSocket::Close() { FLink->Close(); }
