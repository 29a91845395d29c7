#include "GameFixture.h"

#include <sys/socket.h>

#include <QCoreApplication>
#include <QTcpServer>
#include <QThread>
#include <cstdlib>

#include "vcl/Forms.h"
#include "vcl/Seams.h"
#include "window/Unit1.h"

void GameFixture::SetUp() {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  Application.Initialize();
  SetSeams({[this](const std::string& Text) {
              Messages.push_back(Text);
              if (WhileMessageShown) WhileMessageShown(Text);
            },
            [this](unsigned Milliseconds) { Sleeps.push_back(Milliseconds); },
            {}});
  Application.CreateForm(Form1);
}

void GameFixture::TearDown() { SetSeams({}); }

bool WaitUntil(const std::function<bool()>& Condition, std::chrono::milliseconds Timeout) {
  const auto Deadline = std::chrono::steady_clock::now() + Timeout;
  while (!Condition()) {
    if (std::chrono::steady_clock::now() > Deadline) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QThread::msleep(1);
  }
  return true;
}

void Settle(std::chrono::milliseconds Time) {
  WaitUntil([] { return false; }, Time);
}

int FreePort() {
  QTcpServer Probe;
  Probe.listen(QHostAddress::LocalHost, 0);
  return Probe.serverPort();
}

void ResetConnection(QTcpSocket& Socket) {
  const linger Abortive{1, 0};
  setsockopt(int(Socket.socketDescriptor()), SOL_SOCKET, SO_LINGER, &Abortive, sizeof Abortive);
  Socket.abort();
}

bool ScriptedPeer::Connect(int Port) {
  FSocket.connectToHost(QHostAddress::LocalHost, quint16(Port));
  return WaitUntil([this] { return FSocket.state() == QAbstractSocket::ConnectedState; });
}

void ScriptedPeer::Send(const std::string& Bytes) {
  FSocket.write(Bytes.data(), qint64(Bytes.size()));
  FSocket.flush();
}

std::string ScriptedPeer::Received() {
  const QByteArray Bytes = FSocket.readAll();
  FReceived.append(Bytes.constData(), std::size_t(Bytes.size()));
  return FReceived;
}

void ScriptedPeer::Forget() {
  Received();
  FReceived.clear();
}

std::string ScriptedPeer::WaitReceived(std::size_t Count, std::chrono::milliseconds Timeout) {
  WaitUntil([&] { return Received().size() >= Count; }, Timeout);
  return FReceived;
}

bool ScriptedPeer::WaitDisconnected(std::chrono::milliseconds Timeout) {
  return WaitUntil([this] { return FSocket.state() == QAbstractSocket::UnconnectedState; }, Timeout);
}
