#pragma once
// Plain sockets on loopback that play the other program byte for byte, and a
// plain listener that plays its server. They never go through the layer; they
// are blocking sockets that the tests read without waiting.
#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

// An IPv4 address, its numbers in the order they are written.
using TIPv4Address = std::array<std::uint8_t, 4>;
inline constexpr TIPv4Address Loopback{127, 0, 0, 1};
inline constexpr TIPv4Address EveryAddress{0, 0, 0, 0};

// A TCP port that nothing on this machine holds right now, for a listener on
// any loopback address or on every local address.
int FreePort();

// The system's numbers of the errors that the layer reports with its words.
extern const int ConnectionRefusedError;
extern const int ConnectionResetError;

class ScriptedPeer {
public:
  ScriptedPeer() = default;
  ~ScriptedPeer();
  ScriptedPeer(const ScriptedPeer&) = delete;
  ScriptedPeer& operator=(const ScriptedPeer&) = delete;

  // Connects to 127.0.0.1; false when nothing listens there.
  bool Connect(int Port);
  void Send(std::string_view Bytes);
  // Sends everything, waiting while the other side does not read; false once
  // the connection is broken. Safe from a thread of its own.
  bool SendAll(std::string_view Bytes);
  // Everything received so far, without waiting.
  std::string Received();
  // Waits until at least Count bytes have arrived in all, then returns them all.
  std::string WaitReceived(std::size_t Count, std::chrono::milliseconds Timeout = std::chrono::seconds(5));
  // Waits for Count bytes and hands them over, leaving any that follow.
  std::string Take(std::size_t Count, std::chrono::milliseconds Timeout = std::chrono::seconds(5));
  // Drops what was received so far, so later checks see only what follows.
  void Forget();
  // Ends the connection in order: the other side reads to the end and sees it close.
  void Close();
  // Breaks the connection with a reset, as a crashed peer, a dropped machine
  // or a firewall does, instead of an orderly close.
  void Reset();
  // Stops sending and receiving at once, also for a send that waits in another thread.
  void Abort();
  // Waits until the other side has closed the connection or broken it.
  bool WaitDisconnected(std::chrono::milliseconds Timeout = std::chrono::seconds(5));

private:
  friend class TListener;
  // Reads what is waiting; false once the other side has gone.
  bool ReadWaiting();

  std::uintptr_t FSocket = ~std::uintptr_t(0);
  std::string FReceived;
  bool FEnded = false;
};

class TListener {
public:
  TListener() = default;
  ~TListener();
  TListener(const TListener&) = delete;
  TListener& operator=(const TListener&) = delete;

  // Listens on Address, or on EveryAddress as another program holding the
  // port would; port 0 takes a free one.
  bool Listen(int Port = 0, const TIPv4Address& Address = Loopback);
  int Port() const { return FPort; }
  // A connection waits to be accepted.
  bool Pending();
  // Waits for a connection and accepts it; nullptr when none came in time.
  std::unique_ptr<ScriptedPeer> Accept(std::chrono::milliseconds Timeout = std::chrono::seconds(5));

private:
  std::uintptr_t FSocket = ~std::uintptr_t(0);
  int FPort = 0;
};

// Strangers that connect to 127.0.0.1:Port one after another, from a thread
// of their own as a scan or a flood of connections does, while the test's
// thread serves the window. Each comes from the local address From and then
// holds its connection until the object goes, hangs up, or resets it.
class TStrangers {
public:
  enum class TThen { Hold, HangUp, Reset };

  TStrangers(int Port, int Count, TThen Then, std::string From = "127.0.0.1");
  ~TStrangers();
  TStrangers(const TStrangers&) = delete;
  TStrangers& operator=(const TStrangers&) = delete;

  // Every stranger has connected, or one could not.
  bool Done() const { return FDone; }
  // How many have connected so far.
  int Count() const { return FConnected; }

private:
  void Run(int Port, int Count, TThen Then, const std::string& From);

  std::atomic<int> FConnected{0};
  std::atomic<bool> FDone{false};
  std::atomic<bool> FStop{false};
  std::vector<std::uintptr_t> FHeld;
  std::thread FThread;
};
