#pragma once
// A fresh program per test process: the real application and main window,
// headless, with the message box and the thread wait recorded instead of shown.
#include <gtest/gtest.h>

#include <QTcpSocket>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class TCustomWinSocket;

class GameFixture : public ::testing::Test {
protected:
  void SetUp() override;
  void TearDown() override;

  // Texts of the message boxes shown so far, in order.
  std::vector<std::string> Messages;
  std::vector<unsigned> Sleeps;
  // Runs while a message box would be open, with its text.
  std::function<void(const std::string&)> WhileMessageShown;
};

// Pumps the event loop until Condition holds or the time is up.
bool WaitUntil(const std::function<bool()>& Condition, std::chrono::milliseconds Timeout = std::chrono::seconds(5));
// Pumps the event loop for a while, for checks that nothing happens.
void Settle(std::chrono::milliseconds Time = std::chrono::milliseconds(100));
// A TCP port on 127.0.0.1 that nothing listens on right now.
int FreePort();

// Breaks the connection with a reset, as a crashed peer, a dropped machine or
// a firewall does, instead of an orderly close.
void ResetConnection(QTcpSocket& Socket);

// A plain socket that plays the other program, byte for byte.
class ScriptedPeer {
public:
  bool Connect(int Port);
  void Send(const std::string& Bytes);
  // Waits until at least Count bytes have arrived in all, then returns them all.
  std::string WaitReceived(std::size_t Count, std::chrono::milliseconds Timeout = std::chrono::seconds(5));
  // Everything received so far, without waiting.
  std::string Received();
  // Drops what was received so far, so later checks see only what follows.
  void Forget();
  bool WaitDisconnected(std::chrono::milliseconds Timeout = std::chrono::seconds(5));
  QTcpSocket& Socket() { return FSocket; }

private:
  QTcpSocket FSocket;
  std::string FReceived;
};
