// The socket components over loopback: connecting, events, bytes both ways,
// the client's Active state, errors and their second report, failed opens.
#include <algorithm>
#include <future>
#include <map>
#include <thread>
#include <utility>

#include "GameFixture.h"
#include "vcl/Dialogs.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vcl/ScktComp.h"
#include "vcl/Seams.h"
#include "vcl/SysUtils.h"

namespace {

class Sockets : public GameFixture {
protected:
  void SetUp() override {
    GameFixture::SetUp();
    Port = FreePort();
    Server = new TServerSocket(&Application);
    Server->SetPort(Port);
    Server->OnClientConnect = [this](TObject* Sender, TCustomWinSocket* Socket) {
      EXPECT_EQ(Sender, Server);
      Accepted.push_back(Socket);
      AcceptedFrom.push_back(Socket->RemoteAddress());
    };
    Server->OnClientDisconnect = [this](TObject*, TCustomWinSocket* Socket) { Left.push_back(Socket); };
    Server->OnClientRead = [this](TObject*, TCustomWinSocket* Socket) { ServerGot[Socket] += Socket->ReceiveText(); };
    Server->OnClientError = [this](TObject*, TCustomWinSocket*, TErrorEvent, int&) { ++ServerErrors; };
    Client = MakeClient();
  }

  TClientSocket* MakeClient() {
    auto* Made = new TClientSocket(&Application);
    Made->SetAddress("127.0.0.1");
    Made->SetPort(Port);
    Made->OnRead = [this, Made](TObject* Sender, TCustomWinSocket* Socket) {
      EXPECT_EQ(Sender, Made);
      EXPECT_EQ(Socket, Made->Socket());
      ClientGot[Made] += Socket->ReceiveText();
    };
    Made->OnError = [this](TObject*, TCustomWinSocket*, TErrorEvent Event, int& Code) {
      ClientErrors.push_back({Event, Code});
    };
    return Made;
  }

  // Server listening, Client connected and announced.
  void Connect() {
    Server->SetActive(true);
    ASSERT_TRUE(Server->Active());
    Client->SetActive(true);
    ASSERT_TRUE(WaitUntil([&] { return Client->Active() && Accepted.size() == 1; }));
  }

  int Port = 0;
  TServerSocket* Server = nullptr;
  TClientSocket* Client = nullptr;
  std::vector<TCustomWinSocket*> Accepted;
  std::vector<std::string> AcceptedFrom;
  std::vector<TCustomWinSocket*> Left;
  std::map<TCustomWinSocket*, std::string> ServerGot;
  std::map<TClientSocket*, std::string> ClientGot;
  int ServerErrors = 0;
  std::vector<std::pair<TErrorEvent, int>> ClientErrors;
};

std::string EveryByte() {
  std::string Bytes(256, '\0');
  for (int i = 0; i < 256; ++i) Bytes[std::size_t(i)] = char(i);
  return Bytes;
}

TEST_F(Sockets, ConnectIsAnnouncedWithThePeerAddress) {
  Connect();
  EXPECT_EQ(AcceptedFrom, std::vector<std::string>{"127.0.0.1"});
  EXPECT_EQ(Accepted[0]->RemoteAddress(), "127.0.0.1");
  EXPECT_EQ(Client->Socket()->RemoteAddress(), "127.0.0.1");
  // A name or nothing, never something that breaks the announcement's brackets.
  const std::string Host = Accepted[0]->RemoteHost();
  EXPECT_EQ(Host.find_first_of("()"), std::string::npos) << Host;
  EXPECT_TRUE(ClientErrors.empty());
  EXPECT_EQ(ServerErrors, 0);
  EXPECT_TRUE(Messages.empty());
}

TEST_F(Sockets, EveryByteValueTravelsUnchangedBothWays) {
  Connect();
  const std::string Bytes = EveryByte();
  EXPECT_EQ(Client->Socket()->SendText(Bytes), 256);
  ASSERT_TRUE(WaitUntil([&] { return ServerGot[Accepted[0]].size() >= 256; }));
  EXPECT_EQ(ServerGot[Accepted[0]], Bytes);

  std::string Reversed(Bytes.rbegin(), Bytes.rend());
  EXPECT_EQ(Accepted[0]->SendText(Reversed), 256);
  ASSERT_TRUE(WaitUntil([&] { return ClientGot[Client].size() >= 256; }));
  EXPECT_EQ(ClientGot[Client], Reversed);
  Settle();
  EXPECT_EQ(ServerGot[Accepted[0]].size(), 256u);
  EXPECT_EQ(ClientGot[Client].size(), 256u);
}

TEST_F(Sockets, LargeTextArrivesWhole) {
  Connect();
  std::string Bytes;
  for (int i = 0; i < 300000; ++i) Bytes.push_back(char((i * 7) % 256));
  EXPECT_EQ(Client->Socket()->SendText(Bytes), int(Bytes.size()));
  ASSERT_TRUE(WaitUntil([&] { return ServerGot[Accepted[0]].size() >= Bytes.size(); }, std::chrono::seconds(10)));
  EXPECT_TRUE(ServerGot[Accepted[0]] == Bytes);
}

// Bytes that differ from one text to the next, so that a text's bytes found
// in another's place show.
std::string Pattern(std::size_t Size, int Step) {
  std::string Bytes(Size, '\0');
  for (std::size_t i = 0; i < Size; ++i) Bytes[i] = char((i * std::size_t(Step) + std::size_t(Step)) % 251);
  return Bytes;
}

// The system takes a part of a large text at once and the rest as it can:
// the rest goes, and so does a text sent after it, behind it.
TEST_F(Sockets, TextsBeyondWhatTheSystemTakesAtOnceGoWholeAndInOrder) {
  Connect();
  const std::string Large = Pattern(8 * 1024 * 1024, 7);
  EXPECT_EQ(Client->Socket()->SendText(Large), int(Large.size()));
  EXPECT_EQ(Client->Socket()->SendText("S"), 1);
  const std::string& Got = ServerGot[Accepted[0]];
  ASSERT_TRUE(WaitUntil([&] { return Got.size() >= Large.size() + 1; }, std::chrono::seconds(20)))
      << Got.size() << " of " << Large.size() + 1 << " bytes arrived";
  EXPECT_TRUE(Got == Large + "S");
}

// Each read hands over what arrived since the last and nothing else: a short
// text after a long one, and sizes around what one read takes.
TEST_F(Sockets, EachReadHandsOverOnlyWhatArrived) {
  Connect();
  std::string Sent;
  int Step = 1;
  for (const std::size_t Size : {200000, 1, 65535, 2, 65536, 3, 65537, 1}) {
    const std::string Text = Pattern(Size, Step += 2);
    ASSERT_EQ(Client->Socket()->SendText(Text), int(Size));
    Sent += Text;
    ASSERT_TRUE(WaitUntil([&] { return ServerGot[Accepted[0]].size() >= Sent.size(); }));
    Settle(std::chrono::milliseconds(20));
    ASSERT_TRUE(ServerGot[Accepted[0]] == Sent) << "after a text of " << Size << " bytes";
  }
}

// Everything that arrived before the peer hung up is offered to the read
// handler, however many reads it takes, and only then is the leave announced.
TEST_F(Sockets, EverythingThatArrivedBeforeAHangUpIsReadFirst) {
  Server->SetActive(true);
  ScriptedPeer Peer;
  ASSERT_TRUE(Peer.Connect(Port));
  ASSERT_TRUE(WaitUntil([&] { return Accepted.size() == 1; }));
  const std::string& Got = ServerGot[Accepted[0]];
  const std::string Last = Pattern(1024 * 1024, 5);
  std::size_t GotAtLeave = 0;
  Server->OnClientDisconnect = [&](TObject*, TCustomWinSocket* Socket) {
    GotAtLeave = Got.size();
    Left.push_back(Socket);
  };
  // The loop stands still while the text and the hang-up go out, so that the
  // end comes with many reads' worth waiting.
  auto Sending = std::async(std::launch::async, [&] {
    const bool Sent = Peer.SendAll(Last);
    Peer.Close();
    return Sent;
  });
  (void)Sending.wait_for(std::chrono::seconds(5));
  ASSERT_TRUE(WaitUntil([&] { return !Left.empty(); }, std::chrono::seconds(10)));
  EXPECT_TRUE(Sending.get());
  EXPECT_EQ(GotAtLeave, Last.size()) << "the leave was announced before all was read";
  EXPECT_TRUE(Got == Last);
}

TEST_F(Sockets, ClientActiveFollowsTheConnection) {
  TCustomWinSocket* Before = Client->Socket();
  ASSERT_NE(Before, nullptr);
  EXPECT_FALSE(Client->Active());
  Server->SetActive(true);
  Settle();
  EXPECT_FALSE(Client->Active()) << "only a connection makes the client active";
  Client->SetActive(true);
  EXPECT_FALSE(Client->Active()) << "a connection under way is not yet open";
  ASSERT_TRUE(WaitUntil([&] { return Client->Active() && Accepted.size() == 1; }));
  EXPECT_EQ(Client->Socket(), Before);

  Accepted[0]->Close();
  ASSERT_TRUE(WaitUntil([&] { return !Client->Active(); }));
  EXPECT_EQ(Client->Socket(), Before);
  // The server hanging up is no error on the client's side.
  Settle();
  EXPECT_TRUE(ClientErrors.empty());
  EXPECT_TRUE(Messages.empty());
  EXPECT_EQ(Client->Socket()->SendText("prohra"), 0);
  EXPECT_TRUE(Server->Active()) << "the server keeps listening";
}

TEST_F(Sockets, ClientNeverConnectedSendsNothing) {
  EXPECT_FALSE(Client->Socket()->Connected());
  EXPECT_EQ(Client->Socket()->SendText("B0102"), 0);
  EXPECT_EQ(Client->Socket()->ReceiveText(), "");
  EXPECT_EQ(Client->Socket()->RemoteAddress(), "");
  EXPECT_EQ(Client->Socket()->RemoteHost(), "");
  EXPECT_TRUE(Messages.empty());
}

// The client leaves: by ending its connection, or by the component going away.
class ClientLeaves : public Sockets, public ::testing::WithParamInterface<bool> {};

TEST_P(ClientLeaves, ServerAnnouncesTheDisconnectOnce) {
  Connect();
  TCustomWinSocket* Gone = Accepted[0];
  if (GetParam()) {
    Client->SetActive(false);
    EXPECT_FALSE(Client->Active());
    EXPECT_EQ(Client->Socket()->SendText("S"), 0) << "a closed connection takes nothing";
  } else {
    delete Client;
    Client = nullptr;
  }
  ASSERT_TRUE(WaitUntil([&] { return !Left.empty(); }));
  Settle();
  EXPECT_EQ(Left, std::vector<TCustomWinSocket*>{Gone});
  EXPECT_EQ(ServerGot[Gone], "") << "nothing sent after the close arrived";
  EXPECT_EQ(ServerErrors, 0);
  EXPECT_TRUE(Messages.empty());
  EXPECT_TRUE(Server->Active());

  // Still listening: a new client is accepted and heard.
  TClientSocket* Next = MakeClient();
  Next->SetActive(true);
  ASSERT_TRUE(WaitUntil([&] { return Next->Active() && Accepted.size() == 2; }));
  Next->Socket()->SendText("remiza2");
  ASSERT_TRUE(WaitUntil([&] { return ServerGot[Accepted[1]].size() >= 7; }));
  EXPECT_EQ(ServerGot[Accepted[1]], "remiza2");
}

INSTANTIATE_TEST_SUITE_P(How, ClientLeaves, ::testing::Values(true, false),
                         [](const auto& Info) { return std::string(Info.param ? "Closes" : "IsDestroyed"); });

TEST_F(Sockets, ServerAcceptsFurtherClientsAndKeepsThemApart) {
  Connect();
  TClientSocket* Second = MakeClient();
  Second->SetActive(true);
  ASSERT_TRUE(WaitUntil([&] { return Second->Active() && Accepted.size() == 2; }));
  EXPECT_NE(Accepted[0], Accepted[1]);
  EXPECT_EQ(AcceptedFrom, (std::vector<std::string>{"127.0.0.1", "127.0.0.1"}));
  EXPECT_TRUE(Client->Active()) << "the first client stays connected";

  Second->Socket()->SendText("two");
  Client->Socket()->SendText("one");
  ASSERT_TRUE(WaitUntil([&] { return ServerGot[Accepted[0]].size() >= 3 && ServerGot[Accepted[1]].size() >= 3; }));
  EXPECT_EQ(ServerGot[Accepted[0]], "one");
  EXPECT_EQ(ServerGot[Accepted[1]], "two");

  // Replies go to the connection they are sent on.
  Accepted[1]->SendText("to second");
  ASSERT_TRUE(WaitUntil([&] { return ClientGot[Second].size() >= 9; }));
  Settle();
  EXPECT_EQ(ClientGot[Second], "to second");
  EXPECT_EQ(ClientGot[Client], "");
}

// Leaves the error code as it came, or clears it.
class RefusedConnection : public Sockets, public ::testing::WithParamInterface<bool> {};

TEST_P(RefusedConnection, ReportsThroughOnErrorAndOnceMoreUnlessCleared) {
  const bool Clears = GetParam();
  int CodeSeen = 0;
  Client->OnError = [&](TObject* Sender, TCustomWinSocket* Socket, TErrorEvent Event, int& Code) {
    EXPECT_EQ(Sender, Client);
    EXPECT_EQ(Socket, Client->Socket());
    EXPECT_EQ(Event, eeConnect);
    CodeSeen = Code;
    ShowMessage("handler");
    if (Clears) Code = 0;
  };
  Client->SetActive(true);  // nobody listens on Port
  EXPECT_FALSE(Client->Active());
  ASSERT_TRUE(WaitUntil([&] { return CodeSeen != 0; }));
  Settle();
  EXPECT_FALSE(Client->Active());
  if (Clears) {
    EXPECT_EQ(Messages, std::vector<std::string>{"handler"});
  } else {
    ASSERT_EQ(Messages.size(), 2u);
    EXPECT_EQ(Messages[0], "handler");
    EXPECT_EQ(Messages[1], "Chyba soketu " + std::to_string(CodeSeen) + ": spojení bylo odmítnuto")
        << "the layer's one text after the error number";
    EXPECT_EQ(CodeSeen, ConnectionRefusedError);
  }
  // Nothing is retried, and the component can try again once somebody listens.
  Server->SetActive(true);
  Settle();
  EXPECT_TRUE(Accepted.empty());
  Client->SetActive(true);
  ASSERT_TRUE(WaitUntil([&] { return Client->Active() && Accepted.size() == 1; }));
}

INSTANTIATE_TEST_SUITE_P(Code, RefusedConnection, ::testing::Values(false, true),
                         [](const auto& Info) { return std::string(Info.param ? "Cleared" : "LeftAsItCame"); });

TEST_F(Sockets, RefusedWithoutHandlerIsStillReported) {
  Client->OnError = nullptr;
  Client->SetActive(true);
  ASSERT_TRUE(WaitUntil([&] { return !Messages.empty(); }));
  Settle();
  EXPECT_EQ(Messages.size(), 1u);
  EXPECT_FALSE(Client->Active());
}

TEST_F(Sockets, PortInUseThrowsAndLeavesServerInactive) {
  Server->SetActive(true);
  ASSERT_TRUE(Server->Active());
  auto* Second = new TServerSocket(&Application);
  Second->SetPort(Port);
  EXPECT_THROW(Second->SetActive(true), ESocketError);
  EXPECT_FALSE(Second->Active());
  EXPECT_TRUE(Server->Active());

  // Held by another program's listener, not only by this layer.
  TListener Other;
  const int OtherPort = FreePort();
  ASSERT_TRUE(Other.Listen(OtherPort, EveryAddress));
  auto* Third = new TServerSocket(&Application);
  Third->SetPort(OtherPort);
  try {
    Third->SetActive(true);
    ADD_FAILURE() << "opened a port that is in use";
  } catch (const ESocketError& Error) {
    EXPECT_NE(Error.Message().find(std::to_string(OtherPort)), std::string::npos) << Error.what();
    EXPECT_TRUE(Error.Message().ends_with(": port je již používán")) << Error.what();
  }
  EXPECT_FALSE(Third->Active());
}

// A game ends with the host's program: its side of the connection closes
// first, so it waits out the close (TIME_WAIT) on the game's port. A new game
// is hosted on that port at once.
TEST_F(Sockets, HostsAgainOnThePortOfAGameThatJustEnded) {
  Server->SetActive(true);
  ScriptedPeer Opponent;
  ASSERT_TRUE(Opponent.Connect(Port));
  ASSERT_TRUE(WaitUntil([&] { return Accepted.size() == 1; }));
  Accepted[0]->SendText("prohra");
  ASSERT_EQ(Opponent.Take(6), "prohra");
  delete Server;
  Server = nullptr;
  ASSERT_TRUE(Opponent.WaitDisconnected());
  Opponent.Close();
  Settle();

  auto* Again = new TServerSocket(&Application);
  Again->SetPort(Port);
  Again->OnClientConnect = [&](TObject*, TCustomWinSocket* Socket) { Accepted.push_back(Socket); };
  try {
    Again->SetActive(true);
  } catch (const ESocketError& Error) {
    FAIL() << Error.Message();
  }
  ScriptedPeer Next;
  ASSERT_TRUE(Next.Connect(Port));
  EXPECT_TRUE(WaitUntil([&] { return Accepted.size() == 2; }));
}

// A reset reads the same on every system: the layer's one text for it,
// after the system's number.
TEST_F(Sockets, ResetIsReportedInTheLayersOneText) {
  Server->SetActive(true);
  ScriptedPeer Opponent;
  ASSERT_TRUE(Opponent.Connect(Port));
  ASSERT_TRUE(WaitUntil([&] { return Accepted.size() == 1; }));
  Opponent.Reset();
  // A send finds the reset before the loop hears of it (Wine would hand the
  // news on as an orderly close).
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  Accepted[0]->SendText("prohra");
  ASSERT_TRUE(WaitUntil([&] { return !Messages.empty(); }));
  Settle();
  EXPECT_EQ(ServerErrors, 1);
  EXPECT_EQ(Messages, std::vector<std::string>{"Chyba soketu " + std::to_string(ConnectionResetError) +
                                               ": spojení přerušila protistrana"});
}

class BadAddress : public Sockets, public ::testing::WithParamInterface<const char*> {};

TEST_P(BadAddress, ThrowsAtSetActive) {
  Server->SetActive(true);
  Client->SetAddress(GetParam());
  EXPECT_THROW(Client->SetActive(true), ESocketError);
  Settle();
  EXPECT_FALSE(Client->Active());
  EXPECT_TRUE(Accepted.empty()) << "no connection was made";
  EXPECT_TRUE(ClientErrors.empty());
}

// A name is never looked up: only a dotted IPv4 address is an address.
std::string AddressName(const ::testing::TestParamInfo<const char*>& Info) {
  static const char* const Names[] = {"Word", "Empty", "HostName", "OctetTooBig", "IPv6"};
  return Names[Info.index];
}

INSTANTIATE_TEST_SUITE_P(Texts, BadAddress, ::testing::Values("abc", "", "localhost", "127.0.0.256", "::1"),
                         AddressName);

TEST_F(Sockets, ThrowFromAClientHandlerGoesThroughTheSameReport) {
  Client->OnError = [&](TObject*, TCustomWinSocket*, TErrorEvent, int& Code) {
    Code = 0;
    StrToInt("x1");
  };
  Client->SetActive(true);
  ASSERT_TRUE(WaitUntil([&] { return !Messages.empty(); }));
  Settle();
  ASSERT_EQ(Messages.size(), 1u);
  EXPECT_NE(Messages[0].find("x1"), std::string::npos) << Messages[0];
}

TEST_F(Sockets, EventsArriveWhileARealMessageBoxIsOpen) {
  SetSeams({});
  Server->SetActive(true);
  bool Started = false;
  bool Sent = false;
  bool SeenWhileOpen = false;
  // Connects and sends while the box is open, and closes it once the bytes are in.
  TTimer Watcher(nullptr);
  Watcher.SetInterval(10);
  Watcher.OnTimer = [&](TObject*) {
    if (!OpenMessageBox()) return;
    if (!std::exchange(Started, true)) Client->SetActive(true);
    if (!Sent && Client->Active() && Accepted.size() == 1) Sent = Client->Socket()->SendText("B0102") == 5;
    if (Sent && ServerGot[Accepted[0]] == "B0102") {
      SeenWhileOpen = true;
      PressMessageBoxOk();
    }
  };
  TTimer Guard(nullptr);
  Guard.SetInterval(5000);
  Guard.OnTimer = [&](TObject*) { PressMessageBoxOk(); };
  ShowMessage("Vytvoren server na portu 1234");
  EXPECT_TRUE(SeenWhileOpen);
}

}  // namespace
