// A game played on the server's window with mouse clicks on its cells,
// against a scripted client on a real loopback connection: setup, a scout's
// long move, an attack, and the end by taking the flag or by a draw.
#include "RulesFixture.h"
#include "game/Texts.h"
#include "vcl/Forms.h"

namespace {

// A click on whatever is under the middle of the cell, as the player points at it.
void MouseClick(int Row, int Col) {
  TControl* Under = ControlAt(*Form1, Col * 31 + 10 + 15, Row * 31 + 10 + 15);
  ASSERT_NE(Under, nullptr) << Row << "," << Col;
  ASSERT_TRUE(Click(*Under)) << Row << "," << Col;
}

// Rows 8 to 11 of the server, rows 0 to 3 of the client, cell by cell.
const std::string ServerLayout =
    "5556366778"
    "9533333334"
    "4444222222"
    "MMMMVMMMM1";
const std::string ClientLayout =
    "MMM1987766"
    "6555544444"
    "3333V3333M"
    "222M2M22MM";

std::string Flagged(const std::string& Image) {
  std::string Out = Image;
  for (char& Byte : Out)
    if (Byte != ' ') Byte = char(static_cast<unsigned char>(Byte) | 0x80);
  return Out;
}

class LocalGame : public GameFixture {
protected:
  // From the first click to the exchanged setup boards; the server is on turn.
  void StartGame() {
    MouseClick(10, 4);
    ASSERT_EQ(Messages, std::vector<std::string>{NoRoleYet});
    ASSERT_EQ(PlacedCount, 0);

    Form1->Edit1->SetText(std::to_string(FreePort()));
    Form1->Button1->Click();
    ASSERT_TRUE(Form1->ServerSocket1->Active());
    EXPECT_EQ(Form1->Label25->Caption(), YouStart);
    ASSERT_TRUE(Client.Connect(Form1->ServerSocket1->Port()));

    // The server's player places his pieces; the program picks the kinds.
    std::string Used(40, ' ');
    for (int k = 0; k < 40; ++k) {
      const auto Cell = [&] {
        for (std::size_t i = 0; i < 40; ++i)
          if (Used[i] == ' ' && ServerLayout[i] == PlacementOrder[k]) return int(i);
        return -1;
      }();
      ASSERT_GE(Cell, 0);
      Used[std::size_t(Cell)] = 'x';
      MouseClick(8 + Cell / 10, Cell % 10);
      ASSERT_EQ(PlacedCount, k + 1);
      if (k % 5 == 0) {
        MouseClick(7, k % 10);                 // outside the home rows
        MouseClick(8 + Cell / 10, Cell % 10);  // taken already
        ASSERT_EQ(PlacedCount, k + 1);
      }
    }
    EXPECT_EQ(BoardBytes(), std::string(80, ' ') + ServerLayout);
    EXPECT_TRUE(ServerSetupDone);
    Settle();
    EXPECT_EQ(Client.Received(), "") << "the server waits for the client's board";

    // The client's setup board arrives: the server answers with its own first.
    Client.Send(ClientLayout + std::string(80, ' '));
    EXPECT_EQ(Client.WaitReceived(120), std::string(80, ' ') + ServerLayout);
    ASSERT_TRUE(WaitUntil([] { return MyTurn; }));
    EXPECT_EQ(BoardBytes(), Flagged(ClientLayout) + std::string(40, ' ') + ServerLayout);
    for (int i = 0; i < 40; ++i) EXPECT_EQ(Cells[std::size_t(i)]->Caption(), HiddenPiece) << i;
    EXPECT_EQ(PieceTotal, 80);
    Taken = 120;
  }

  std::string TakeFromClient(std::size_t Count) {
    Client.WaitReceived(Taken + Count);
    Settle(std::chrono::milliseconds(60));
    const std::string Everything = Client.Received();
    std::string Fresh = Everything.substr(Taken);
    Taken = Everything.size();
    return Fresh;
  }

  ScriptedPeer Client;
  std::size_t Taken = 0;
};

}  // namespace

TEST_F(LocalGame, ScoutRunsForwardTakesAMinerAndThenTheFlag) {
  StartGame();
  if (HasFatalFailure()) return;
  Messages.clear();

  // Turn 1: the scout on (8,4) runs up its column to (4,4), where the
  // client's front row is on its side, then attacks the "2" above.
  MouseClick(8, 4);
  EXPECT_EQ(TakeFromClient(5), SelectionBytes(8, 4));
  MouseClick(4, 4);
  EXPECT_TRUE(MoveMade);
  EXPECT_EQ(CaptionAt(4, 4), "3");
  EXPECT_EQ(CaptionAt(8, 4), "");
  MouseClick(3, 4);
  EXPECT_EQ(Sleeps, std::vector<unsigned>{3000});
  EXPECT_EQ(CaptionAt(3, 4), "");
  EXPECT_EQ(CaptionAt(4, 4), "3");
  EXPECT_EQ(Form1->Label21->Caption(), "5");
  EXPECT_EQ(PieceTotal, 79);
  EXPECT_FALSE(MyTurn);
  EXPECT_EQ(Form1->Label25->Caption(), OpponentsTurn);
  std::string ServerRows = ServerLayout;
  ServerRows[4] = ' ';
  std::string ClientRows = ClientLayout;
  ClientRows[34] = ' ';
  const std::string Middle = "    3" + std::string(35, ' ');  // the scout on (4,4)
  const std::string AfterAttack = Flagged(ClientRows) + Middle + ServerRows;
  EXPECT_EQ(BoardBytes(), AfterAttack);
  EXPECT_EQ(TakeFromClient(120), AfterAttack);

  // The client moves its miner from (3,0) to (4,0).
  ClientRows[30] = ' ';
  std::string MiddleNow = Middle;
  MiddleNow[0] = '2';
  Client.Send(SelectionBytes(3, 0));
  ASSERT_TRUE(WaitUntil([] { return CellAt(3, 0)->Color() == clBlue; }));
  std::string ClientImage = ClientRows + MiddleNow + Flagged(ServerRows);
  ClientImage[4 * 10 + 4] = char(0xB3);  // the server's scout, flagged in the client's view
  Client.Send(ClientImage);
  ASSERT_TRUE(WaitUntil([] { return MyTurn; }));
  EXPECT_EQ(Form1->Label25->Caption(), YourTurn);
  EXPECT_EQ(CellAt(3, 0)->Color(), clOlive);
  EXPECT_EQ(CaptionAt(4, 0), HiddenPiece);
  EXPECT_EQ(CaptionAt(3, 0), "");
  EXPECT_EQ(Form1->Label21->Caption(), "5") << "no piece was taken, so nothing is recounted";

  // Turn 2: the scout steps to (3,4), beside the flag, and takes it.
  MouseClick(4, 4);
  EXPECT_EQ(TakeFromClient(5), SelectionBytes(4, 4));
  MouseClick(3, 4);
  EXPECT_TRUE(MoveMade);
  std::string AtBox;
  WhileMessageShown = [&](const std::string&) { AtBox = TakeFromClient(6); };
  MouseClick(2, 4);
  EXPECT_EQ(Sleeps, (std::vector<unsigned>{3000, 3000}));
  EXPECT_EQ(Messages, std::vector<std::string>{YouWon});
  EXPECT_EQ(AtBox, "prohra");
  EXPECT_TRUE(Application.Terminated());
  EXPECT_EQ(TakeFromClient(120), BoardBytes());
  EXPECT_EQ(Board[24], 0xD6);
  EXPECT_EQ(CaptionAt(2, 4), HiddenPiece);
  EXPECT_EQ(CaptionAt(3, 4), "3");
}

TEST_F(LocalGame, ABoardThatLeavesTheServerNoMoveEndsInADraw) {
  StartGame();
  if (HasFatalFailure()) return;
  Messages.clear();

  // Turn 1: a plain step forward ends the turn at once.
  MouseClick(8, 0);
  MouseClick(7, 0);
  EXPECT_FALSE(MyTurn);
  EXPECT_EQ(TakeFromClient(125), SelectionBytes(8, 0) + BoardBytes());
  EXPECT_EQ(CaptionAt(7, 0), "5");

  // The client's board: of the server's pieces only the minefields and the flag are left.
  std::string ServerRows(40, ' ');
  for (std::size_t i = 0; i < 40; ++i)
    if (ServerLayout[i] == 'M' || ServerLayout[i] == 'V') ServerRows[i] = ServerLayout[i];
  std::string Sent = ClientLayout + std::string(80, ' ');
  for (std::size_t i = 0; i < 40; ++i)
    if (ServerRows[i] != ' ') Sent[80 + i] = char(static_cast<unsigned char>(ServerRows[i]) | 0x80);
  std::string AtBox = "?";
  WhileMessageShown = [&](const std::string&) { AtBox = TakeFromClient(0); };
  Client.Send(Sent);
  ASSERT_TRUE(WaitUntil([&] { return !Messages.empty(); }));

  EXPECT_EQ(Messages, std::vector<std::string>{YouAreStuck});
  EXPECT_EQ(AtBox, "");
  EXPECT_EQ(TakeFromClient(7), "remiza2");
  EXPECT_TRUE(Application.Terminated());
  EXPECT_EQ(BoardBytes(), Flagged(ClientLayout) + std::string(40, ' ') + ServerRows);
  EXPECT_EQ(CaptionAt(7, 0), "");
  EXPECT_EQ(CaptionAt(11, 4), "V");
  EXPECT_EQ(PieceTotal, 49);
  EXPECT_EQ(Form1->Label23->Caption(), "8");
  EXPECT_EQ(Form1->Label20->Caption(), "8");

  // The server is on turn again, but minefields and the flag cannot be selected.
  const std::string Before = BoardBytes();
  MouseClick(11, 0);
  MouseClick(10, 0);
  EXPECT_EQ(BoardBytes(), Before);
  EXPECT_EQ(SelRow, -1);
  EXPECT_EQ(TakeFromClient(0), "");
}
