// The main window against a scripted opponent over real loopback sockets.
#include <algorithm>

#include "NetworkFixtures.h"
#include "game/Texts.h"
#include "game/Unit2.h"
#include "vcl/Forms.h"
#include "window/Unit1.h"

namespace {

TEST_F(ServerTest, ChoosingServerOpensThePortAndSaysSo) {
  EXPECT_EQ(Messages.front(), ServerOpened + std::to_string(Port));
  EXPECT_EQ(Form1->Caption(), ServerCaption);
  EXPECT_FALSE(Form1->Button1->Enabled());
  EXPECT_FALSE(Form1->Button2->Enabled());
  EXPECT_EQ(Form1->Label25->Caption(), YouStart);
  Join(Client);
  EXPECT_TRUE(Messages.back().starts_with(ClientJoined));
  EXPECT_TRUE(Messages.back().ends_with("(127.0.0.1)"));
  EXPECT_EQ(PeerSocket, nullptr) << "a connection alone does not make the opponent";
}

TEST_F(ServerTest, ServerDoneFirstRepliesWithItsBoardThenTakesTheFirstTurn) {
  PlaceAll(8);
  EXPECT_TRUE(ServerSetupDone);
  Join(Client);
  Settle();
  EXPECT_EQ(Client.Received(), "") << "nothing leaves before the client's board";
  Client.Send(SetupImage(0));
  EXPECT_EQ(Client.WaitReceived(BoardSize), SetupImage(8));
  ASSERT_TRUE(WaitUntil([] { return MyTurn; }));
  EXPECT_TRUE(BoardReceived);
  EXPECT_EQ(PieceTotal, 80);
  EXPECT_EQ(Cells[0]->Caption(), HiddenPiece);
  EXPECT_EQ(Board[0], 'V' | 0x80);
  EXPECT_EQ(Cells[80]->Caption(), "V");
  EXPECT_EQ(Form1->Label25->Caption(), YouStart) << "taking in a setup board leaves the status line";
}

TEST_F(ServerTest, ClientDoneFirstGetsTheServerBoardWithItsOwnPiecesFlagged) {
  PlaceAll(8, 39);
  Join(Client);
  Client.Send(SetupImage(0));
  ASSERT_TRUE(WaitUntil([] { return BoardReceived; }));
  EXPECT_TRUE(MyTurn);
  Settle();
  EXPECT_EQ(Client.Received(), "");
  Cells[119]->FFOnClick(nullptr);
  std::string Expected = SetupImage(0, 0x80);
  std::copy_n(SetupImage(8).begin() + 80, 40, Expected.begin() + 80);
  EXPECT_EQ(Client.WaitReceived(BoardSize), Expected);
}

TEST_F(PlayingServerTest, OpponentSelectionColoursTheCellAndDeselectionRestoresIt) {
  Client.Send(std::string("B\0\3\0\4", 5));
  ASSERT_TRUE(WaitUntil([] { return Cells[34]->Color() == clBlue; }));
  EXPECT_EQ(OppSelRow, 3);
  EXPECT_EQ(OppSelCol, 4);
  Client.Send("S");
  EXPECT_TRUE(WaitUntil([] { return Cells[34]->Color() == clOlive; }));
}

TEST_F(PlayingServerTest, SelectionOffTheBoardIsNotTakenIn) {
  Client.Send(std::string("B\0\3\0\4", 5));
  ASSERT_TRUE(WaitUntil([] { return Cells[34]->Color() == clBlue; }));
  Client.Send(std::string("B\x19\x05\0\0", 5));  // row 255
  Client.Send(std::string("B\0\1\1\0", 5));      // column 10
  Client.Send("S");
  ASSERT_TRUE(WaitUntil([] { return Cells[34]->Color() == clOlive; }));
  EXPECT_EQ(OppSelRow, 3);
  EXPECT_EQ(OppSelCol, 4);
}

TEST_F(PlayingServerTest, SelectionOfALakeLeavesTheLakeItsColour) {
  Client.Send(std::string("B\0\5\0\2", 5));  // row 5, column 2: a lake
  Client.Send("S");
  Client.Send(std::string("B\0\3\0\4", 5));
  ASSERT_TRUE(WaitUntil([] { return Cells[34]->Color() == clBlue; }));
  EXPECT_EQ(Cells[52]->Color(), clMaroon);
  EXPECT_EQ(OppSelRow, 3);
  EXPECT_EQ(OppSelCol, 4);
}

TEST_F(PlayingServerTest, TurnPassesWithEachBoard) {
  // The server moves (8,9) up to (7,9): the board goes out and the turn passes.
  Cells[89]->FFOnClick(nullptr);
  Cells[79]->FFOnClick(nullptr);
  EXPECT_FALSE(MyTurn);
  EXPECT_EQ(Form1->Label25->Caption(), OpponentsTurn);
  const std::string Sent = Client.WaitReceived(5 + BoardSize);
  EXPECT_EQ(Sent.substr(0, 5), std::string("B\0\x08\0\x09", 5));
  EXPECT_EQ(Sent.substr(5)[79], SetupOrder[9]);

  // The client selects, then its board hands the turn back.
  std::string Image = ClientMove(39, 49);
  Image[79] = char(Image[89]);
  Image[89] = ' ';
  Client.Send(std::string("B\0\3\0\x09", 5));
  ASSERT_TRUE(WaitUntil([] { return Cells[39]->Color() == clBlue; }));
  Client.Send(Image);
  ASSERT_TRUE(WaitUntil([] { return MyTurn; }));
  EXPECT_EQ(Form1->Label25->Caption(), YourTurn);
  EXPECT_EQ(Cells[39]->Color(), clOlive);
  EXPECT_EQ(Cells[49]->Caption(), HiddenPiece);
  EXPECT_EQ(Cells[39]->Caption(), "");
  EXPECT_EQ(Cells[79]->Caption(), std::string(1, SetupOrder[9]));
}

TEST_F(PlayingServerTest, BoardAndDeselectionInOneSegment) {
  Client.Send(std::string("B\0\3\0\x09", 5));
  ASSERT_TRUE(WaitUntil([] { return Cells[39]->Color() == clBlue; }));
  Client.Send(ClientMove(39, 49) + "S");
  ASSERT_TRUE(WaitUntil([] { return MyTurn && Cells[49]->Caption() == HiddenPiece; }));
  Settle();
  EXPECT_EQ(Cells[39]->Color(), clOlive);
  EXPECT_EQ(PieceTotal, 80);
}

TEST_F(PlayingServerTest, BoardInThreeSegments) {
  MyTurn = false;
  const std::string Image = ClientMove(39, 49);
  Client.Send(Image.substr(0, 7));
  Settle();
  Client.Send(Image.substr(7, 100));
  Settle();
  EXPECT_FALSE(MyTurn) << "a part of a board is no board";
  Client.Send(Image.substr(107));
  ASSERT_TRUE(WaitUntil([] { return MyTurn; }));
  EXPECT_EQ(Cells[49]->Caption(), HiddenPiece);
}

TEST_F(PlayingServerTest, LossNoticeEndsTheGame) {
  Client.Send("prohra");
  ASSERT_TRUE(WaitUntil([] { return Application.Terminated(); }));
  EXPECT_EQ(Messages.back(), YouLost);
}

TEST_F(PlayingServerTest, DrawNoticeEndsTheGame) {
  Client.Send("remiza2");
  ASSERT_TRUE(WaitUntil([] { return Application.Terminated(); }));
  EXPECT_EQ(Messages.back(), OpponentStuck);
}

TEST_F(PlayingServerTest, NearNoticeIsDroppedAndWhatFollowsIsStillRead) {
  Client.Send("prohrA");
  Client.Send("remiza3");
  Client.Send(std::string("B\0\3\0\4", 5));
  ASSERT_TRUE(WaitUntil([] { return Cells[34]->Color() == clBlue; }));
  EXPECT_FALSE(Application.Terminated());
  EXPECT_TRUE(MyTurn);
}

TEST_F(PlayingServerTest, SecondConnectionIsTurnedAwayAndTheGameGoesOn) {
  ScriptedPeer Intruder;
  Join(Intruder);
  TCustomWinSocket* const Opponent = PeerSocket;
  Intruder.Send(std::string(BoardSize, 'V'));
  ASSERT_TRUE(Intruder.WaitDisconnected());
  Settle();
  EXPECT_EQ(PeerSocket, Opponent);
  EXPECT_EQ(Cells[0]->Caption(), HiddenPiece);
  EXPECT_EQ(Cells[80]->Caption(), "V");
  EXPECT_TRUE(MyTurn);
  EXPECT_FALSE(Shown(Messages, ClientLeft)) << "turning a stranger away is no news to the player";
  // The opponent still plays.
  Cells[89]->FFOnClick(nullptr);
  Cells[79]->FFOnClick(nullptr);
  EXPECT_EQ(Client.WaitReceived(5 + BoardSize).size(), 5 + BoardSize);
  EXPECT_EQ(Intruder.Received(), "");
}

TEST_F(PlayingServerTest, OpponentLeavingMidGameIsToldOnceAndLaterMovesStayLocal) {
  Client.Close();
  ASSERT_TRUE(WaitUntil([&] { return Shown(Messages, ClientLeft); }));
  Settle();
  EXPECT_EQ(std::ranges::count(Messages, std::string(ClientLeft)), 1);
  EXPECT_TRUE(Form1->Button1->Enabled());
  EXPECT_TRUE(Form1->Button2->Enabled());
  EXPECT_EQ(PeerSocket, nullptr);
  EXPECT_EQ(Role(), TRole::Server) << "the server keeps listening";
  Cells[89]->FFOnClick(nullptr);
  Cells[79]->FFOnClick(nullptr);
  EXPECT_EQ(Cells[79]->Caption(), std::string(1, SetupOrder[9]));
  EXPECT_FALSE(MyTurn);
}

TEST_F(PlayingServerTest, ChoosingServerAgainKeepsTheGame) {
  Client.Close();
  ASSERT_TRUE(WaitUntil([&] { return Form1->Button1->Enabled(); }));
  const TBoard Before = Board;
  Form1->Button1->Click();
  EXPECT_EQ(Role(), TRole::Server);
  EXPECT_EQ(Board, Before);
  EXPECT_TRUE(BoardReceived);
  EXPECT_FALSE(Form1->Button1->Enabled());
  // Another port cannot be taken while the game's server runs.
  Form1->Edit1->SetText(std::to_string(FreePort()));
  const std::size_t Shown = Messages.size();
  Form1->Button1->Click();
  ASSERT_EQ(Messages.size(), Shown + 1);
  EXPECT_NE(Messages.back().find("Port nelze změnit"), std::string::npos);
}

class RoleErrorTest : public GameFixture {};

TEST_F(RoleErrorTest, PortInUseLeavesNoRole) {
  TListener Taken;
  ASSERT_TRUE(Taken.Listen(0, EveryAddress));
  Form1->Edit1->SetText(std::to_string(Taken.Port()));
  Form1->Button1->Click();
  ASSERT_EQ(Messages.size(), 2u);
  EXPECT_EQ(Messages[0], ServerOpened + std::to_string(Taken.Port()));
  EXPECT_NE(Messages[1].find("port je již používán"), std::string::npos) << Messages[1];
  EXPECT_EQ(Role(), TRole::None);
  EXPECT_EQ(Form1->Caption(), ProgramCaption);
  EXPECT_TRUE(Form1->Button1->Enabled());
  EXPECT_EQ(Form1->Label25->Caption(), "");
}

TEST_F(RoleErrorTest, TheServerBoxShowsThePortAsTyped) {
  const std::string Typed = " 0" + std::to_string(FreePort());
  Form1->Edit1->SetText(Typed);
  Form1->Button1->Click();
  ASSERT_EQ(Role(), TRole::Server);
  EXPECT_EQ(Messages, std::vector<std::string>{"Vytvoren server na portu " + Typed});
}

TEST_F(RoleErrorTest, PortThatIsNoNumberChangesNothing) {
  for (const char* Text : {"abc", "", "12a", "99999"}) {
    Messages.clear();
    Form1->Edit1->SetText(Text);
    Form1->Button1->Click();
    Form1->Button2->Click();
    ASSERT_EQ(Messages.size(), 2u) << Text;
    EXPECT_FALSE(Messages[0].starts_with(ServerOpened)) << Text;
    EXPECT_EQ(Role(), TRole::None);
    EXPECT_EQ(Form1->Caption(), ProgramCaption);
    EXPECT_TRUE(Form1->Button1->Enabled() && Form1->Button2->Enabled());
  }
}

TEST_F(RoleErrorTest, RefusedConnectionIsReportedAndCanBeRetried) {
  const int Port = FreePort();
  Form1->Edit1->SetText(std::to_string(Port));
  Form1->Edit2->SetText("127.0.0.1");
  // As in the real program, socket events arrive while the box is open.
  WhileMessageShown = [&](const std::string& Text) {
    if (Text.starts_with(ConnectingTo)) WaitUntil([&] { return Shown(Messages, ServerLinkError); });
  };
  Form1->Button2->Click();
  EXPECT_EQ(Messages[0], ConnectingTo + std::string("127.0.0.1:") + std::to_string(Port));
  ASSERT_TRUE(Shown(Messages, ServerLinkError));
  EXPECT_NE(Messages.back().find(std::to_string(ConnectionRefusedError)), std::string::npos)
      << "the layer reports the error number too";
  EXPECT_TRUE(Form1->Button1->Enabled() && Form1->Button2->Enabled());
  EXPECT_EQ(Form1->Caption(), ProgramCaption);
  EXPECT_EQ(Role(), TRole::None);

  TListener Host;
  ASSERT_TRUE(Host.Listen(Port));
  Form1->Button2->Click();
  ASSERT_TRUE(WaitUntil([] { return Role() == TRole::Client; }));
  EXPECT_EQ(Form1->Caption(), ClientCaption);
  EXPECT_EQ(PeerSocket, Form1->ClientSocket1->Socket());
}

// What is typed into IP: reaches the same host on every system. A listener on
// 127.0.0.10 shows it: all of 127/8 is this machine, and nothing else of it
// answers on that port.
class TypedAddressTest : public GameFixture, public ::testing::WithParamInterface<const char*> {};

TEST_P(TypedAddressTest, ReachesTheHostItNames) {
  TListener Host;
  ASSERT_TRUE(Host.Listen(0, {127, 0, 0, 10}));
  Form1->Edit1->SetText(std::to_string(Host.Port()));
  Form1->Edit2->SetText(GetParam());
  Form1->Button2->Click();
  const auto Server = Host.Accept();
  ASSERT_NE(Server, nullptr) << (Messages.empty() ? "" : Messages.back());
  ASSERT_TRUE(WaitUntil([] { return Role() == TRole::Client; }));
  EXPECT_EQ(Form1->ClientSocket1->Socket()->RemoteAddress(), "127.0.0.10");
}

std::string TypedName(const ::testing::TestParamInfo<const char*>& Info) {
  static const char* const Names[] = {"LeadingZeroIsDecimal", "BlanksAroundAreDropped"};
  return Names[Info.index];
}

INSTANTIATE_TEST_SUITE_P(Field, TypedAddressTest, ::testing::Values("127.0.0.010", " \t127.0.0.10 "), TypedName);

// Texts that some systems' own parsers take for an address, refused alike
// everywhere before anything is sent; a listener on 127.0.0.1, where the short
// and hex forms would land, shows that nothing reached it.
class NoAddressTest : public GameFixture, public ::testing::WithParamInterface<const char*> {};

TEST_P(NoAddressTest, IsRefusedAtOnce) {
  TListener Host;
  ASSERT_TRUE(Host.Listen());
  Form1->Edit1->SetText(std::to_string(Host.Port()));
  Form1->Edit2->SetText(GetParam());
  Form1->Button2->Click();
  EXPECT_EQ(Messages,
            std::vector<std::string>{"„" + std::string(GetParam()) + "“ není adresa IPv4 (například 192.168.1.10)"});
  Settle();
  EXPECT_FALSE(Host.Pending()) << "a connection was made";
  EXPECT_EQ(PeerSocket, nullptr);
  EXPECT_EQ(Role(), TRole::None);
  EXPECT_TRUE(Form1->Button2->Enabled());
}

std::string NoAddressName(const ::testing::TestParamInfo<const char*>& Info) {
  static const char* const Names[] = {"Name", "ShortForm", "Hex", "OneNumber"};
  return Names[Info.index];
}

INSTANTIATE_TEST_SUITE_P(Field, NoAddressTest, ::testing::Values("server.example", "127.1", "0x7f.0.0.1", "2130706433"),
                         NoAddressName);

TEST_F(ClientTest, ClientSendsItsBoardFirstAndWaitsForTheServersTurn) {
  EXPECT_EQ(Form1->Caption(), ClientCaption);
  EXPECT_EQ(Form1->Label25->Caption(), OpponentStarts);
  PlaceAll(0);
  EXPECT_EQ(ReadFromClient(BoardSize), SetupImage(0));
  EXPECT_FALSE(ServerSetupDone);
  std::string ServerImage = SetupImage(8);
  Send(ServerImage);
  ASSERT_TRUE(WaitUntil([] { return BoardReceived; }));
  EXPECT_FALSE(MyTurn) << "the server moves first";
  EXPECT_EQ(Cells[80]->Caption(), HiddenPiece);
  EXPECT_EQ(Cells[0]->Caption(), "V");

  // The server's first turn: (8,9) to (7,9).
  std::string AfterMove = SetupImage(0, 0x80);
  std::copy_n(ServerImage.begin() + 80, 40, AfterMove.begin() + 80);
  std::swap(AfterMove[89], AfterMove[79]);
  Send(std::string("B\0\x08\0\x09", 5));
  ASSERT_TRUE(WaitUntil([] { return Cells[89]->Color() == clBlue; }));
  Send(AfterMove);
  ASSERT_TRUE(WaitUntil([] { return MyTurn; }));
  EXPECT_EQ(Form1->Label25->Caption(), YourTurn);
  EXPECT_EQ(Cells[89]->Color(), clOlive);
  EXPECT_EQ(Cells[79]->Caption(), HiddenPiece);
  EXPECT_EQ(Cells[0]->Caption(), "V");
}

TEST_F(ClientTest, ServerGoingAwayEndsTheRoleSilently) {
  Server->Close();
  ASSERT_TRUE(WaitUntil([] { return Role() == TRole::None; }));
  Settle();
  EXPECT_EQ(Messages.size(), 1u) << "only the connect box; the server leaving shows nothing";
  Cells[0]->FFOnClick(nullptr);
  EXPECT_EQ(Messages.back(), NoRoleYet);
}

}  // namespace
