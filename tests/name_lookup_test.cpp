// The peer's name is looked up inside the connect handler: a name server
// that does not answer must not hold the window for its whole time-out.
// Runs in a network of its own (with_silent_name_server.sh).
#include <QTcpSocket>
#include <QUdpSocket>
#include <chrono>

#include "NetworkFixtures.h"
#include "game/Texts.h"

namespace {

// An address no hosts file names, so its name is asked of the name server.
const QHostAddress Unnamed("127.0.0.77");

TEST_F(ServerTest, SilentNameServerGivesTheAddressAloneWithoutHoldingTheWindow) {
  QUdpSocket NameServer;
  ASSERT_TRUE(NameServer.bind(QHostAddress::LocalHost, 53)) << "run me through with_silent_name_server.sh";
  QTcpSocket Peer;
  ASSERT_TRUE(Peer.bind(Unnamed));
  const auto Start = std::chrono::steady_clock::now();
  Peer.connectToHost(QHostAddress::LocalHost, quint16(Port));
  ASSERT_TRUE(WaitUntil([&] { return Messages.size() == 2; }, std::chrono::seconds(40)));
  const auto Held = std::chrono::steady_clock::now() - Start;
  EXPECT_EQ(Messages.back(), std::string(ClientJoined) + "(127.0.0.77)");
  // The resolver waits 30 s; a third of that is no hang, whatever the load.
  EXPECT_LT(Held, std::chrono::seconds(10)) << "the window waited for the name server";
  EXPECT_GT(NameServer.pendingDatagramSize(), 0) << "the name was asked of the name server";
}

}  // namespace
