// The peer's name is looked up inside the connect handler: a name server
// that does not answer must not hold the window for its whole time-out, nor
// for a bound per connection when many come.
// Runs in a network of its own (with_silent_name_server.sh).
#include <QNetworkDatagram>
#include <QTcpSocket>
#include <QUdpSocket>
#include <chrono>

#include "BoxFloods.h"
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

// Strangers from an address without a name come in a flood: one box stands,
// so one name is asked, and one that comes after the box has closed, while
// that question is still open, is announced at once by its address.
TEST_P(FloodTest, OneNameIsAskedWhileTheNameServerIsSilent) {
  QUdpSocket NameServer;
  ASSERT_TRUE(NameServer.bind(QHostAddress::LocalHost, 53)) << "run me through with_silent_name_server.sh";
  int Asked = 0;
  const auto Questions = [&] {
    for (; NameServer.hasPendingDatagrams(); ++Asked) NameServer.receiveDatagram();
    return Asked;
  };
  const std::string Announced = std::string(ClientJoined) + "(" + Unnamed.toString().toStdString() + ")";
  Flood(Unnamed.toString().toStdString());
  if (HasFatalFailure()) return;
  EXPECT_EQ(Messages[Shown], Announced);
  EXPECT_EQ(Questions(), 1);

  const std::size_t Before = Messages.size();
  const TStrangers Late(Port, 1, TStrangers::TThen::Hold, Unnamed.toString().toStdString());
  ASSERT_TRUE(WaitUntil([&] { return Messages.size() > Before; }));
  EXPECT_EQ(Messages.back(), Announced);
  EXPECT_EQ(Questions(), 1) << "a second question while the first is open";
}

// A stranger that resets its connection before it is taken in leaves no
// address to ask a name for.
std::vector<TFloodCase> NamedCases() {
  std::vector<TFloodCase> Cases = FloodCases();
  std::erase_if(Cases, [](const TFloodCase& Case) { return Case.Then == TStrangers::TThen::Reset; });
  return Cases;
}

INSTANTIATE_TEST_SUITE_P(Phases, FloodTest, ::testing::ValuesIn(NamedCases()), FloodCaseName);

}  // namespace
