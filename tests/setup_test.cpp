// Placing the 40 pieces: the role decides the home rows, the kinds come in
// the fixed order, and the finished board leaves over the real connection.
#include <map>
#include <memory>

#include "RulesFixture.h"
#include "game/Texts.h"

namespace {

const std::string Blank(120, ' ');

// The home-row cells in index order.
std::vector<int> HomeCells(int FirstRow) {
  std::vector<int> Out;
  for (int i = FirstRow * 10; i < (FirstRow + 4) * 10; ++i) Out.push_back(i);
  return Out;
}

std::map<char, int> KindCounts(int FirstRow) {
  std::map<char, int> Counts;
  for (int i = FirstRow * 10; i < (FirstRow + 4) * 10; ++i) ++Counts[char(Board[std::size_t(i)])];
  return Counts;
}

const std::map<char, int> PiecesPerSide = {{'9', 1}, {'8', 1}, {'7', 2}, {'6', 3}, {'5', 4}, {'4', 5},
                                           {'3', 8}, {'2', 6}, {'1', 1}, {'M', 8}, {'V', 1}};

// A client's setup board: its 40 pieces in rows 0 to 3, as plain symbols.
std::string ClientSetupBoard() {
  std::string Image = Blank;
  for (int i = 0; i < 40; ++i) Image[std::size_t(i)] = PlacementOrder[39 - i];
  return Image;
}

class SetupTest : public GameFixture {};

}  // namespace

TEST_F(SetupTest, WithoutARoleAClickOnlyAsksForOne) {
  for (const int Index : {0, 42, 55, 85, 119}) Cells[std::size_t(Index)]->FFOnClick(nullptr);
  EXPECT_EQ(Messages, std::vector<std::string>(5, NoRoleYet));
  EXPECT_EQ(PlacedCount, 0);
  EXPECT_EQ(BoardBytes(), Blank);
  for (TNLabel* Cell : Cells) EXPECT_EQ(Cell->Caption(), "");
}

TEST_F(SetupTest, ServerPlacesTheKindsInOrderInRowsEightToEleven) {
  BecomeServer();
  // Rows 0 to 7, the lakes among them, take nothing.
  for (int i = 0; i < 80; ++i) Cells[std::size_t(i)]->FFOnClick(nullptr);
  EXPECT_EQ(PlacedCount, 0);
  EXPECT_EQ(BoardBytes(), Blank);

  // Place in a scattered order, and click a cell already taken after each piece.
  const std::vector<int> Home = HomeCells(8);
  std::vector<int> Order;
  for (int k = 0; k < 40; ++k) Order.push_back(Home[std::size_t((k * 17) % 40)]);
  for (int k = 0; k < 40; ++k) {
    const int Index = Order[std::size_t(k)];
    Cells[std::size_t(Index)]->FFOnClick(nullptr);
    ASSERT_EQ(PlacedCount, k + 1);
    const char Expected = PlacementOrder[k];
    EXPECT_EQ(Cells[std::size_t(Index)]->Caption(), std::string(1, Expected)) << "piece " << k + 1;
    EXPECT_EQ(Board[std::size_t(Index)], static_cast<unsigned char>(Expected)) << "piece " << k + 1;
    if (k + 1 < 40) {
      const int Taken = Order[std::size_t(k / 2)];
      const std::string Before = Cells[std::size_t(Taken)]->Caption();
      Cells[std::size_t(Taken)]->FFOnClick(nullptr);
      EXPECT_EQ(PlacedCount, k + 1);
      EXPECT_EQ(Cells[std::size_t(Taken)]->Caption(), Before);
      // A middle-row or enemy-row cell still takes nothing.
      Cells[std::size_t((k * 7) % 80)]->FFOnClick(nullptr);
      EXPECT_EQ(PlacedCount, k + 1);
    }
  }
  EXPECT_EQ(Board[std::size_t(Order[0])], 0x56);
  EXPECT_EQ(Cells[std::size_t(Order[0])]->Caption(), "V");
  EXPECT_EQ(Cells[std::size_t(Order[1])]->Caption(), "M");
  EXPECT_EQ(Cells[std::size_t(Order[9])]->Caption(), "1");
  EXPECT_EQ(Cells[std::size_t(Order[39])]->Caption(), "9");
  EXPECT_EQ(KindCounts(8), PiecesPerSide);
  EXPECT_EQ(BoardBytes().substr(0, 80), std::string(80, ' '));
  EXPECT_TRUE(Messages.empty());
  EXPECT_EQ(SelRow, -1);
  EXPECT_FALSE(MyTurn);
  // Counters and status line belong to other steps of the game.
  EXPECT_EQ(Form1->Label25->Caption(), "");
  EXPECT_EQ(CounterOf('3'), "8");
}

TEST_F(SetupTest, ServerFinishingFirstSendsNothingAndNotesItIsReady) {
  BecomeServer();
  // A client is connected but has sent nothing yet, so there is no opponent socket.
  ScriptedPeer Client;
  ASSERT_TRUE(Client.Connect(Form1->ServerSocket1->Port()));
  Settle();
  ASSERT_EQ(PeerSocket, nullptr);
  for (const int Index : HomeCells(8)) Cells[std::size_t(Index)]->FFOnClick(nullptr);
  EXPECT_EQ(PlacedCount, 40);
  EXPECT_TRUE(ServerSetupDone);
  EXPECT_EQ(SelRow, -1);
  Settle(std::chrono::milliseconds(200));
  EXPECT_EQ(Client.Received(), "");

  // A 41st click is a play click, and nothing happens while not on turn.
  const std::string Before = BoardBytes();
  Cells[85]->FFOnClick(nullptr);
  Cells[75]->FFOnClick(nullptr);
  EXPECT_EQ(BoardBytes(), Before);
  EXPECT_EQ(Cells[75]->Caption(), "");
  EXPECT_EQ(SelRow, -1);
  EXPECT_EQ(PlacedCount, 40);
  Settle();
  EXPECT_EQ(Client.Received(), "");
}

TEST_F(SetupTest, ServerFinishingAfterTheClientsBoardSendsItsBoardAtOnce) {
  BecomeServer();
  ScriptedPeer Client;
  ASSERT_TRUE(Client.Connect(Form1->ServerSocket1->Port()));
  Client.Send(ClientSetupBoard());
  ASSERT_TRUE(WaitUntil([] { return PeerSocket != nullptr && BoardReceived; }));

  const std::vector<int> Home = HomeCells(8);
  for (int k = 0; k < 39; ++k) Cells[std::size_t(Home[std::size_t(k)])]->FFOnClick(nullptr);
  Settle(std::chrono::milliseconds(150));
  EXPECT_EQ(Client.Received(), "") << "the board leaves only with the 40th piece";
  Cells[std::size_t(Home[39])]->FFOnClick(nullptr);

  // The image holds the client's pieces flagged and the server's own plain.
  std::string Expected = Blank;
  for (int i = 0; i < 40; ++i)
    Expected[std::size_t(i)] = char(static_cast<unsigned char>(PlacementOrder[39 - i]) | 0x80);
  for (int k = 0; k < 40; ++k) Expected[std::size_t(80 + k)] = PlacementOrder[k];
  const std::string Got = Client.WaitReceived(120);
  Settle(std::chrono::milliseconds(150));
  EXPECT_EQ(Client.Received(), Expected);
  EXPECT_EQ(Got.substr(0, 120), Expected);
  EXPECT_TRUE(ServerSetupDone);
  EXPECT_EQ(SelRow, -1);
}

TEST_F(SetupTest, ClientPlacesInRowsZeroToThreeAndSendsWithTheFortiethPiece) {
  TListener Server;
  ASSERT_TRUE(Server.Listen());
  Form1->ClientSocket1->SetAddress("127.0.0.1");
  Form1->ClientSocket1->SetPort(Server.Port());
  Form1->ClientSocket1->SetActive(true);
  ASSERT_TRUE(WaitUntil([&] { return Form1->ClientSocket1->Active() && Server.Pending(); }));
  const std::unique_ptr<ScriptedPeer> Far = Server.Accept();
  ASSERT_NE(Far, nullptr);
  PeerSocket = Form1->ClientSocket1->Socket();
  std::string Arrived;
  const auto Drain = [&] {
    Settle(std::chrono::milliseconds(100));
    Arrived = Far->Received();
  };

  // Rows 4 to 11 take nothing.
  for (int i = 40; i < 120; ++i) Cells[std::size_t(i)]->FFOnClick(nullptr);
  EXPECT_EQ(PlacedCount, 0);
  EXPECT_EQ(BoardBytes(), Blank);

  for (int k = 0; k < 39; ++k) {
    Cells[std::size_t(39 - k)]->FFOnClick(nullptr);
    Cells[std::size_t(39 - k)]->FFOnClick(nullptr);  // taken now: ignored
  }
  EXPECT_EQ(PlacedCount, 39);
  Drain();
  EXPECT_EQ(Arrived, "");

  Cells[0]->FFOnClick(nullptr);
  ASSERT_TRUE(WaitUntil([&] {
    Arrived = Far->Received();
    return Arrived.size() >= 120;
  }));
  Drain();
  std::string Expected = Blank;
  for (int k = 0; k < 40; ++k) Expected[std::size_t(39 - k)] = PlacementOrder[k];
  EXPECT_EQ(Arrived, Expected);
  EXPECT_EQ(KindCounts(0), PiecesPerSide);
  EXPECT_EQ(Cells[39]->Caption(), "V");
  EXPECT_EQ(Cells[0]->Caption(), "9");
  EXPECT_FALSE(ServerSetupDone);
  EXPECT_EQ(SelRow, -1);
  EXPECT_TRUE(Messages.empty());
}

TEST_F(SetupTest, ClientThatLostItsConnectionHasNoRoleAgain) {
  TListener Server;
  ASSERT_TRUE(Server.Listen());
  Form1->ClientSocket1->SetAddress("127.0.0.1");
  Form1->ClientSocket1->SetPort(Server.Port());
  Form1->ClientSocket1->SetActive(true);
  ASSERT_TRUE(WaitUntil([&] { return Form1->ClientSocket1->Active() && Server.Pending(); }));
  const std::unique_ptr<ScriptedPeer> Far = Server.Accept();
  ASSERT_NE(Far, nullptr);
  PeerSocket = Form1->ClientSocket1->Socket();

  Cells[5]->FFOnClick(nullptr);
  EXPECT_EQ(PlacedCount, 1);
  EXPECT_EQ(Cells[5]->Caption(), "V");

  Far->Close();
  ASSERT_TRUE(WaitUntil([] { return !Form1->ClientSocket1->Active(); }));
  Messages.clear();
  Cells[6]->FFOnClick(nullptr);
  EXPECT_EQ(Messages, std::vector<std::string>{NoRoleYet});
  EXPECT_EQ(PlacedCount, 1);
  EXPECT_EQ(Cells[6]->Caption(), "");
}
