// Connections that break, reads that arrive while a box is open, and the
// branch a read takes, over real loopback sockets.
#include "NetworkFixtures.h"
#include "game/Texts.h"
#include "protocol/Messages.h"

namespace {

using ::testing::Values;

enum class TPhase { Setup, MidGame };

std::string PhaseName(const ::testing::TestParamInfo<TPhase>& Info) {
  return Info.param == TPhase::Setup ? "Setup" : "MidGame";
}

bool ButtonsEnabled() { return Form1->Button1->Enabled() && Form1->Button2->Enabled(); }

// After the error box comes the layer's own report, with the error number.
void ExpectResetReported(const std::vector<std::string>& Messages, const std::string& Box) {
  const auto At = std::ranges::find(Messages, Box);
  ASSERT_NE(At, Messages.end()) << "no \"" << Box << "\" box";
  ASSERT_NE(At + 1, Messages.end()) << "no report of the layer after the box";
  EXPECT_TRUE(At[1].starts_with("Chyba soketu " + std::to_string(ConnectionResetError) + ": ")) << At[1];
}

// The server's opponent leaves, and the player joins the game that Other
// hosts, as client, while the server still listens.
void LeaveAndJoinAsClient(ScriptedPeer& Opponent, TListener& Other) {
  Opponent.Close();
  ASSERT_TRUE(WaitUntil(ButtonsEnabled));
  ASSERT_TRUE(Other.Listen());
  Form1->Edit1->SetText(std::to_string(Other.Port()));
  Form1->Edit2->SetText("127.0.0.1");
  Form1->Button2->Click();
}

class ServerPeerResets : public ServerTest, public ::testing::WithParamInterface<TPhase> {};

TEST_P(ServerPeerResets, IsAnErrorAndTheRolesCanBeChosenAgain) {
  Join(Client);
  if (GetParam() == TPhase::MidGame) {
    PlaceAll(8);
    Client.Send(SetupImage(0));
    ASSERT_TRUE(WaitUntil([] { return MyTurn; }));
  } else {
    PlaceAll(8, 10);
  }
  Client.Reset();
  ASSERT_TRUE(WaitUntil(ButtonsEnabled));
  ExpectResetReported(Messages, ClientLinkError);
  EXPECT_FALSE(Shown(Messages, ClientLeft)) << "a reset is no orderly leave";
  EXPECT_EQ(PeerSocket, nullptr);

  TListener Other;
  ASSERT_TRUE(Other.Listen());
  Form1->Edit1->SetText(std::to_string(Other.Port()));
  Form1->Edit2->SetText("127.0.0.1");
  Form1->Button2->Click();
  ASSERT_TRUE(WaitUntil([] { return Form1->ClientSocket1->Active(); }));
  EXPECT_EQ(Form1->Caption(), ClientCaption);
}

INSTANTIATE_TEST_SUITE_P(Phases, ServerPeerResets, Values(TPhase::Setup, TPhase::MidGame), PhaseName);

class ClientPeerResets : public ClientTest, public ::testing::WithParamInterface<TPhase> {};

TEST_P(ClientPeerResets, IsAnErrorAndTheRolesCanBeChosenAgain) {
  if (GetParam() == TPhase::MidGame) {
    PlaceAll(0);
    ASSERT_EQ(ReadFromClient(BoardSize), SetupImage(0));
    Send(SetupImage(8));
    ASSERT_TRUE(WaitUntil([] { return BoardReceived; }));
  } else {
    PlaceAll(0, 10);
  }
  Server->Reset();
  ASSERT_TRUE(WaitUntil(ButtonsEnabled));
  ExpectResetReported(Messages, ServerLinkError);

  const int Port = FreePort();
  Form1->Edit1->SetText(std::to_string(Port));
  Form1->Button1->Click();
  EXPECT_EQ(Form1->Caption(), ServerCaption);
  ScriptedPeer Newcomer;
  EXPECT_TRUE(Newcomer.Connect(Port));
}

INSTANTIATE_TEST_SUITE_P(Phases, ClientPeerResets, Values(TPhase::Setup, TPhase::MidGame), PhaseName);

// An orderly close stays what it was: the client shows nothing and keeps its buttons.
TEST_F(ClientTest, OrderlyCloseIsNoError) {
  Server->Close();
  ASSERT_TRUE(WaitUntil([] { return Role() == TRole::None; }));
  Settle();
  EXPECT_EQ(Messages.size(), 1u) << Messages.back();
  EXPECT_FALSE(Form1->Button1->Enabled() || Form1->Button2->Enabled());
}

// The loss box lets the next reads in while it is open, as a real modal box
// does, but the game it tells the end of takes nothing of them in.
TEST_F(PlayingServerTest, SelectionAndBoardArrivingWhileTheLossBoxIsOpenAreNotTakenIn) {
  const TBoard Before = Board;
  TBoard WhileOpen{};
  bool SelectionSeen = true;
  WhileMessageShown = [&](const std::string& Text) {
    if (Text != YouLost) return;
    Client.Send(SelectionMessage(3, 9));
    Client.Send(ClientMove(39, 49));
    Settle(std::chrono::milliseconds(300));
    WhileOpen = Board;
    SelectionSeen = Cells[39]->Color() == clBlue;
  };
  Client.Send("prohra");
  ASSERT_TRUE(WaitUntil([] { return Application.Terminated(); }));
  EXPECT_FALSE(SelectionSeen);
  EXPECT_EQ(WhileOpen, Before);
  EXPECT_EQ(Messages.back(), YouLost);
  EXPECT_EQ(std::ranges::count(Messages, YouLost), 1);
}

// Nor are messages that came in the same read as the loss notice, which a
// read while its box is open would otherwise take out of the framing.
TEST_F(PlayingServerTest, MessagesJoinedToTheLossNoticeAreNotTakenIn) {
  const TBoard Before = Board;
  bool SelectionSeen = true;
  WhileMessageShown = [&](const std::string& Text) {
    if (Text != YouLost) return;
    Client.Send(ClientMove(39, 49));
    Settle(std::chrono::milliseconds(300));
    SelectionSeen = Cells[39]->Color() == clBlue;
  };
  Client.Send("prohra" + SelectionMessage(3, 9) + "remiza2");
  ASSERT_TRUE(WaitUntil([] { return Application.Terminated(); }));
  Settle();
  EXPECT_FALSE(SelectionSeen);
  EXPECT_EQ(Board, Before);
  EXPECT_EQ(Messages.back(), YouLost);
  EXPECT_FALSE(Shown(Messages, OpponentStuck));
}

// Once the loss box is closed the game is over: a board that comes after it
// is not taken in, nor does it end the game a second time as a draw.
TEST_F(PlayingServerTest, NothingIsTakenInOnceTheLossNoticeHasEndedTheGame) {
  Client.Send("prohra");
  ASSERT_TRUE(WaitUntil([] { return Application.Terminated(); }));
  const TBoard Before = Board;
  // Of the server's pieces only the minefields and the flag are left: no move.
  std::string NoMove = SetupImage(0);
  for (int i = 80; i < 120; ++i)
    if (SetupOrder[std::size_t(i - 80)] == 'M' || SetupOrder[std::size_t(i - 80)] == 'V')
      NoMove[std::size_t(i)] = char(SetupOrder[std::size_t(i - 80)] | 0x80);
  Client.Send(SelectionMessage(3, 9));
  Client.Send(NoMove);
  Settle(std::chrono::milliseconds(300));
  EXPECT_EQ(Messages.back(), "Prohral jsi");
  EXPECT_EQ(Board, Before);
  EXPECT_EQ(Cells[89]->Caption(), std::string(1, SetupOrder[9]));
  EXPECT_EQ(Cells[39]->Color(), clOlive);
  EXPECT_EQ(Client.Received(), "");
}

// The server lost its opponent half-way through the setup and the player
// joined another game as client while the server still listens: the server's
// role is read first, so the setup goes on in the server's rows.
TEST_F(ServerTest, WithBothRolesActiveTheSetupGoesOnInTheServersRows) {
  PlaceAll(8, 20);
  Join(Client);
  TListener Other;
  ASSERT_NO_FATAL_FAILURE(LeaveAndJoinAsClient(Client, Other));
  ASSERT_TRUE(WaitUntil([] { return Form1->ClientSocket1->Active(); }));
  ASSERT_TRUE(Form1->ServerSocket1->Active());

  Cells[5]->FFOnClick(nullptr);  // a client's home row
  EXPECT_EQ(Cells[5]->Caption(), "");
  EXPECT_EQ(PlacedCount, 20);
  Cells[105]->FFOnClick(nullptr);
  EXPECT_EQ(Cells[105]->Caption(), std::string(1, SetupOrder[20]));
  EXPECT_EQ(PlacedCount, 21);
}

// The server lost its opponent before any board came and the player joined
// another game as client: that game's boards take the client's branch.
TEST_F(ServerTest, AfterTheOpponentLeftAClientConnectionTakesTheClientBranch) {
  PlaceAll(8);
  Join(Client);
  TListener Other;
  ASSERT_NO_FATAL_FAILURE(LeaveAndJoinAsClient(Client, Other));
  const std::unique_ptr<ScriptedPeer> Host = Other.Accept();
  ASSERT_NE(Host, nullptr);
  ASSERT_TRUE(WaitUntil([] { return Form1->ClientSocket1->Active(); }));
  Host->Send(SetupImage(0));
  ASSERT_TRUE(WaitUntil([] { return BoardReceived; }));
  Settle();
  EXPECT_FALSE(MyTurn) << "the other server moves first";
  EXPECT_EQ(Host->Received(), "") << "a client answers a setup board with nothing";
}

}  // namespace
