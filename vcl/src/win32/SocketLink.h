#pragma once
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "Host.h"
#include "SocketErrors.h"
#include "vcl/ScktComp.h"

// One read takes at most this much: whatever a peer sends, the rest waits in
// the kernel and is announced by a later read notification.
inline constexpr int ReadLimit = 64 * 1024;

// Makes sure Winsock is started; the first socket call of the program does it.
void StartWinsock();

struct TSocketFailure {
  int Code;
  std::string Report;
};
// The layer's own words for a Winsock error, after its number; the system's
// message only for an error the layer has no words for.
TSocketFailure DescribeFailure(int Code);

// The Winsock socket behind a TCustomWinSocket. Its notifications come to
// the layer's hidden window (WSAAsyncSelect) and go on to Events.
class TSocketLink {
public:
  struct TEvents {
    std::function<void()> Read;
    // The peer ended the connection in order, or this side closed it; all
    // that had arrived has been offered to Read before.
    std::function<void()> Closed;
    // A reset, a failed or timed-out connect, a failed send. WasOpen tells a
    // broken connection from one that never opened.
    std::function<void(int Code, bool WasOpen)> Failed;
  };

  TSocketLink() = default;
  ~TSocketLink();
  TSocketLink(const TSocketLink&) = delete;
  TSocketLink& operator=(const TSocketLink&) = delete;

  // A connection the server accepted.
  void Adopt(SOCKET Socket, const sockaddr_in& Peer);
  // Starts connecting; the outcome comes as a notification, a failure through Failed.
  void Connect(const in_addr& Address, int Port, unsigned TimeoutMs);
  // Drops the connection at once, without any event.
  void Abort();
  // Ends the connection once the bytes still queued have gone; Closed follows.
  void Close();

  bool Idle() const { return FState == TState::Idle; }
  bool Open() const { return FState == TState::Open; }
  SOCKET Socket() const { return FSocket; }
  int Send(std::string_view Text);
  std::string Receive();
  int Available() const;
  std::string RemoteAddress() const { return FPeerText; }
  std::string RemoteHost() const;

  // A notification of the hidden window for this socket.
  void Notify(WPARAM Socket, LPARAM Event);

  TEvents Events;

  static std::unique_ptr<TCustomWinSocket> Wrap(std::unique_ptr<TSocketLink> Link);
  static TSocketLink& Of(const TCustomWinSocket* Wrapper) { return *Wrapper->FLink; }

private:
  enum class TState { Idle, Connecting, Open, Closing };

  void Watch(long Events);
  void Release();
  void Fail(int Code);
  // Fail, from the message loop: for a failure found inside a call of the program.
  void FailLater(int Code);
  void Flush();
  void Opened();
  // All the bytes that wait in the system, beyond what one read takes.
  u_long Waiting() const;

  SOCKET FSocket = INVALID_SOCKET;
  TState FState = TState::Idle;
  UINT FMessage = 0;
  UINT_PTR FTimer = 0;
  sockaddr_in FPeer{};
  std::string FPeerText;
  // Bytes the kernel did not take yet, sent in order as it takes more.
  std::string FQueued;
  // Changes whenever the socket is released, so that a job posted for an
  // earlier connection finds it gone.
  unsigned FGeneration = 0;
  // Weak copies of it outlive the link and tell that it is gone; no strong
  // copy is kept past a call.
  std::shared_ptr<TSocketLink*> FSelf = std::make_shared<TSocketLink*>(this);
};
