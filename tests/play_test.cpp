// Selecting, moving and ending the turn: what each click does in each state
// of the turn, and which bytes reach the opponent over the real connection.
#include <cstdlib>

#include "RulesFixture.h"
#include "game/Texts.h"

namespace {

struct TCellPos {
  int Row;
  int Col;
};

// Unscoped, so that the table below stays one row per line.
enum TState { Waiting, OnTurn, Selected, Moved };
enum TSent { SendsNothing, SendsSelection, SendsDeselection, SendsBoard, SendsBoardThenDeselection };

struct TExpectedCaption {
  int Row;
  int Col;
  const char* Caption;
};

struct TTableCase {
  const char* Name;
  TState From;
  TCellPos Click;
  TState To;
  TCellPos Selected;  // for To = Selected or Moved
  TSent Sent;
  std::vector<TExpectedCaption> After;
};

// Short names in test listings instead of raw bytes.
void PrintTo(const TCellPos& Pos, std::ostream* Out) { *Out << Pos.Row << "," << Pos.Col; }
void PrintTo(const TTableCase& Case, std::ostream* Out) { *Out << Case.Name; }

// The position every row of the table starts from:
//   own "5" at (9,4), own "6" at (11,4), own "V" at (11,0), own "M" at (11,1),
//   own "8" at (8,2); enemy "2" at (9,3), "4" at (7,4), "7" at (8,5).
// Moving the "5" up to (8,4) brings it next to the "4" and the "7".
void LayOutTablePosition() {
  PutOwn(9, 4, '5');
  PutOwn(11, 4, '6');
  PutOwn(11, 0, 'V');
  PutOwn(11, 1, 'M');
  PutOwn(8, 2, '8');
  PutEnemy(9, 3, '2');
  PutEnemy(7, 4, '4');
  PutEnemy(8, 5, '7');
}

bool IsLakeCell(int Row, int Col) { return Row >= 4 && Row <= 7 && (Col == 2 || Col == 3 || Col == 6 || Col == 7); }

void ExpectBoardAndCaptionsAgree() {
  for (int i = 0; i < 120; ++i) {
    const unsigned char Byte = Board[std::size_t(i)];
    const std::string& Caption = Cells[std::size_t(i)]->Caption();
    if (Byte == ' ')
      EXPECT_EQ(Caption, "") << "cell " << i;
    else if (Byte >= 0x80)
      EXPECT_EQ(Caption, HiddenPiece) << "cell " << i;
    else
      EXPECT_EQ(Caption, std::string(1, char(Byte))) << "cell " << i;
  }
}

// Exactly the given cell is blue (none for Row = -1); lakes stay maroon.
void ExpectOnlyBlue(int Row, int Col) {
  for (int i = 0; i < 120; ++i) {
    const TColor Colour = Cells[std::size_t(i)]->Color();
    const bool Lake = IsLakeCell(i / 10, i % 10);
    if (Lake)
      EXPECT_EQ(Colour, clMaroon) << "cell " << i;
    else if (i == Row * 10 + Col)
      EXPECT_EQ(Colour, clBlue) << "cell " << i;
    else
      EXPECT_EQ(Colour, clOlive) << "cell " << i;
  }
}

}  // namespace

class TurnTable : public PlayFixture, public ::testing::WithParamInterface<TTableCase> {};

TEST_P(TurnTable, ClickLeadsToStateAndSendsExactly) {
  const TTableCase& Case = GetParam();
  BecomeServer();
  LayOutTablePosition();
  Form1->Label25->SetCaption(YourTurn);

  switch (Case.From) {
    case TState::Waiting: MyTurn = false; break;
    case TState::OnTurn: break;
    case TState::Selected:
      ClickAt(9, 4);
      ASSERT_EQ(Link.Take(5), SelectionBytes(9, 4));
      break;
    case TState::Moved:
      ClickAt(9, 4);
      ClickAt(8, 4);
      ASSERT_TRUE(MoveMade);
      ASSERT_EQ(Link.Take(5), SelectionBytes(9, 4)) << "a move next to an enemy sends nothing";
      break;
  }

  ClickAt(Case.Click.Row, Case.Click.Col);

  std::string Expected;
  switch (Case.Sent) {
    case TSent::SendsNothing: break;
    case TSent::SendsSelection: Expected = SelectionBytes(Case.Selected.Row, Case.Selected.Col); break;
    case TSent::SendsDeselection: Expected = "S"; break;
    case TSent::SendsBoard: Expected = BoardBytes(); break;
    case TSent::SendsBoardThenDeselection: Expected = BoardBytes() + "S"; break;
  }
  EXPECT_EQ(Link.Take(Expected.size()), Expected);

  switch (Case.To) {
    case TState::Waiting:
      EXPECT_FALSE(MyTurn);
      EXPECT_FALSE(MoveMade);
      EXPECT_EQ(SelRow, -1);
      ExpectOnlyBlue(-1, -1);
      break;
    case TState::OnTurn:
      EXPECT_TRUE(MyTurn);
      EXPECT_FALSE(MoveMade);
      EXPECT_EQ(SelRow, -1);
      ExpectOnlyBlue(-1, -1);
      break;
    case TState::Selected:
    case TState::Moved:
      EXPECT_TRUE(MyTurn);
      EXPECT_EQ(MoveMade, Case.To == TState::Moved);
      EXPECT_EQ(SelRow, Case.Selected.Row);
      EXPECT_EQ(SelCol, Case.Selected.Col);
      ExpectOnlyBlue(Case.Selected.Row, Case.Selected.Col);
      break;
  }
  const bool BoardSent = Case.Sent == TSent::SendsBoard || Case.Sent == TSent::SendsBoardThenDeselection;
  EXPECT_EQ(Form1->Label25->Caption(), BoardSent ? OpponentsTurn : YourTurn);
  for (const TExpectedCaption& Cell : Case.After)
    EXPECT_EQ(CaptionAt(Cell.Row, Cell.Col), Cell.Caption) << Cell.Row << "," << Cell.Col;
  ExpectBoardAndCaptionsAgree();
  EXPECT_TRUE(Messages.empty()) << Messages.front();
}

// The piece stays where it stood when nothing moved.
const std::vector<TExpectedCaption> Unmoved = {
    {9, 4, "5"}, {8, 4, ""}, {9, 3, HiddenPiece}, {7, 4, HiddenPiece}, {8, 5, HiddenPiece}};
// After the move up to (8,4), before anything else.
const std::vector<TExpectedCaption> MovedUp = {
    {9, 4, ""}, {8, 4, "5"}, {7, 4, HiddenPiece}, {8, 5, HiddenPiece}, {8, 3, ""}};

// One row per line: name, state before, clicked cell, state after, selected cell, bytes sent, captions after.
// clang-format off
INSTANTIATE_TEST_SUITE_P(StatesAndClicks, TurnTable, ::testing::ValuesIn(std::vector<TTableCase>{
  {"WaitingOwnPiece", Waiting, {9, 4}, Waiting, {}, SendsNothing, Unmoved},
  {"WaitingEmpty", Waiting, {10, 4}, Waiting, {}, SendsNothing, Unmoved},
  {"WaitingEnemy", Waiting, {9, 3}, Waiting, {}, SendsNothing, Unmoved},
  {"OnTurnSelectsFive", OnTurn, {9, 4}, Selected, {9, 4}, SendsSelection, Unmoved},
  {"OnTurnSelectsSix", OnTurn, {11, 4}, Selected, {11, 4}, SendsSelection, {}},
  {"OnTurnSelectsEight", OnTurn, {8, 2}, Selected, {8, 2}, SendsSelection, {}},
  {"OnTurnEmpty", OnTurn, {10, 4}, OnTurn, {}, SendsNothing, Unmoved},
  {"OnTurnEnemy", OnTurn, {9, 3}, OnTurn, {}, SendsNothing, Unmoved},
  {"OnTurnFlag", OnTurn, {11, 0}, OnTurn, {}, SendsNothing, Unmoved},
  {"OnTurnMinefield", OnTurn, {11, 1}, OnTurn, {}, SendsNothing, Unmoved},
  {"OnTurnLake", OnTurn, {5, 2}, OnTurn, {}, SendsNothing, Unmoved},
  {"SelectedAttack", Selected, {9, 3}, Waiting, {}, SendsBoard, {{9, 3, ""}, {9, 4, "5"}}},
  {"SelectedMoveNoEnemyAfter", Selected, {10, 4}, Waiting, {}, SendsBoard, {{9, 4, ""}, {10, 4, "5"}}},
  {"SelectedDiagonalMoveNoEnemyAfter", Selected, {10, 5}, Waiting, {}, SendsBoard, {{9, 4, ""}, {10, 5, "5"}}},
  {"SelectedMoveNextToEnemy", Selected, {8, 4}, Moved, {8, 4}, SendsNothing, MovedUp},
  {"SelectedDiagonalMoveNextToEnemy", Selected, {10, 3}, Moved, {10, 3}, SendsNothing, {{9, 4, ""}, {10, 3, "5"}}},
  {"SelectedItself", Selected, {9, 4}, OnTurn, {}, SendsDeselection, Unmoved},
  {"SelectedOtherOwnPiece", Selected, {11, 4}, OnTurn, {}, SendsDeselection, Unmoved},
  {"SelectedEnemyOnDiagonal", Selected, {8, 5}, OnTurn, {}, SendsDeselection, Unmoved},
  {"SelectedEnemyTwoAway", Selected, {7, 4}, OnTurn, {}, SendsDeselection, Unmoved},
  {"SelectedEmptyTwoAway", Selected, {9, 6}, OnTurn, {}, SendsDeselection, Unmoved},
  {"SelectedLake", Selected, {6, 2}, OnTurn, {}, SendsDeselection, Unmoved},
  {"MovedAttackWins", Moved, {7, 4}, Waiting, {}, SendsBoard, {{7, 4, ""}, {8, 4, "5"}, {9, 4, ""}}},
  {"MovedAttackLoses", Moved, {8, 5}, Waiting, {}, SendsBoard, {{8, 5, HiddenPiece}, {8, 4, ""}, {9, 4, ""}}},
  {"MovedEmptyNeighbour", Moved, {8, 3}, Waiting, {}, SendsBoard, MovedUp},
  {"MovedEmptyDiagonalNeighbour", Moved, {7, 5}, Waiting, {}, SendsBoard, {{9, 4, ""}, {8, 4, "5"}, {7, 5, ""}}},
  {"MovedFormerCell", Moved, {9, 4}, Waiting, {}, SendsBoard, MovedUp},
  {"MovedItself", Moved, {8, 4}, Waiting, {}, SendsBoardThenDeselection, MovedUp},
  {"MovedLakeNeighbour", Moved, {7, 3}, Waiting, {}, SendsBoardThenDeselection, MovedUp},
  {"MovedEnemyOnDiagonal", Moved, {9, 3}, Waiting, {}, SendsBoardThenDeselection, MovedUp},
  {"MovedOwnPiece", Moved, {8, 2}, Waiting, {}, SendsBoardThenDeselection, MovedUp},
  {"MovedEmptyFarAway", Moved, {8, 0}, Waiting, {}, SendsBoardThenDeselection, MovedUp}}),
  [](const ::testing::TestParamInfo<TTableCase>& Info) { return std::string(Info.param.Name); });
// clang-format on

class PlayTest : public PlayFixture {
protected:
  void SetUp() override {
    PlayFixture::SetUp();
    BecomeServer();
  }

  // Selects (From), clicks (To), and returns what went to the opponent.
  std::string SelectAndClick(TCellPos From, TCellPos To) {
    ClickAt(From.Row, From.Col);
    EXPECT_EQ(Link.Take(5), SelectionBytes(From.Row, From.Col));
    ClickAt(To.Row, To.Col);
    return Link.Take(1);
  }

  void ExpectMoved(TCellPos From, TCellPos To, char Symbol, const std::string& Sent) {
    EXPECT_EQ(CaptionAt(From.Row, From.Col), "");
    EXPECT_EQ(Board[std::size_t(At(From.Row, From.Col))], ' ');
    EXPECT_EQ(CaptionAt(To.Row, To.Col), std::string(1, Symbol));
    EXPECT_EQ(Board[std::size_t(At(To.Row, To.Col))], static_cast<unsigned char>(Symbol));
    EXPECT_EQ(Sent, BoardBytes());
    EXPECT_FALSE(MyTurn);
    EXPECT_EQ(SelRow, -1);
    EXPECT_EQ(CellAt(To.Row, To.Col)->Color(), clOlive);
  }

  void ExpectDeselectedInPlace(TCellPos From, char Symbol, const std::string& Sent) {
    EXPECT_EQ(Sent, "S");
    EXPECT_EQ(CaptionAt(From.Row, From.Col), std::string(1, Symbol));
    EXPECT_EQ(Board[std::size_t(At(From.Row, From.Col))], static_cast<unsigned char>(Symbol));
    EXPECT_TRUE(MyTurn);
    EXPECT_EQ(SelRow, -1);
    EXPECT_EQ(CellAt(From.Row, From.Col)->Color(), clOlive);
  }
};

TEST_F(PlayTest, EveryMovablePieceStepsDiagonallyInAllFourDirections) {
  const TCellPos Diagonals[] = {{8, 3}, {8, 5}, {10, 3}, {10, 5}};
  for (const char Symbol : std::string("123456789")) {
    for (const TCellPos To : Diagonals) {
      SCOPED_TRACE(std::string(1, Symbol) + " to " + std::to_string(To.Row) + "," + std::to_string(To.Col));
      PutOwn(9, 4, Symbol);
      MyTurn = true;
      const std::string Sent = SelectAndClick({9, 4}, To);
      ExpectMoved({9, 4}, To, Symbol, Sent);
      Empty(To.Row, To.Col);
    }
  }
}

TEST_F(PlayTest, OnlyTheScoutReachesAnEmptyCellTwoOrMoreAway) {
  const TCellPos Targets[] = {{9, 6}, {9, 1}, {11, 4}, {7, 4}, {9, 0}};
  for (const char Symbol : std::string("12456789")) {
    for (const TCellPos To : Targets) {
      SCOPED_TRACE(std::string(1, Symbol) + " to " + std::to_string(To.Row) + "," + std::to_string(To.Col));
      PutOwn(9, 4, Symbol);
      MyTurn = true;
      ExpectDeselectedInPlace({9, 4}, Symbol, SelectAndClick({9, 4}, To));
      EXPECT_EQ(CaptionAt(To.Row, To.Col), "");
    }
  }
  for (const TCellPos To : Targets) {
    SCOPED_TRACE("3 to " + std::to_string(To.Row) + "," + std::to_string(To.Col));
    PutOwn(9, 4, '3');
    MyTurn = true;
    ExpectMoved({9, 4}, To, '3', SelectAndClick({9, 4}, To));
    Empty(To.Row, To.Col);
  }
}

TEST_F(PlayTest, ScoutCrossesTheLakesDownAColumn) {
  PutOwn(3, 2, '3');
  ExpectMoved({3, 2}, {8, 2}, '3', SelectAndClick({3, 2}, {8, 2}));
  for (int Row = 4; Row <= 7; ++Row) EXPECT_EQ(CellAt(Row, 2)->Color(), clMaroon);
}

TEST_F(PlayTest, ScoutCrossesTheLakesAlongARowBothWays) {
  PutOwn(5, 1, '3');
  ExpectMoved({5, 1}, {5, 4}, '3', SelectAndClick({5, 1}, {5, 4}));
  MyTurn = true;
  ExpectMoved({5, 4}, {5, 0}, '3', SelectAndClick({5, 4}, {5, 0}));
  MyTurn = true;
  PutOwn(5, 9, '3');
  ExpectMoved({5, 9}, {5, 5}, '3', SelectAndClick({5, 9}, {5, 5}));
}

TEST_F(PlayTest, AnyPieceOnTheWayBlocksTheScout) {
  struct TBlocked {
    TCellPos From;
    TCellPos To;
    TCellPos Blocker;
  };
  const TBlocked Cases[] = {
      {{5, 0}, {5, 5}, {5, 1}}, {{5, 0}, {5, 5}, {5, 4}}, {{5, 9}, {5, 4}, {5, 8}}, {{5, 9}, {5, 0}, {5, 4}},
      {{9, 0}, {3, 0}, {6, 0}}, {{2, 9}, {8, 9}, {3, 9}}, {{2, 9}, {8, 9}, {7, 9}},
  };
  for (const TBlocked& Case : Cases)
    for (const bool Enemy : {false, true}) {
      SCOPED_TRACE(std::to_string(Case.Blocker.Row) + "," + std::to_string(Case.Blocker.Col) +
                   (Enemy ? " enemy" : " own"));
      PutOwn(Case.From.Row, Case.From.Col, '3');
      if (Enemy)
        PutEnemy(Case.Blocker.Row, Case.Blocker.Col, '9');
      else
        PutOwn(Case.Blocker.Row, Case.Blocker.Col, 'M');
      MyTurn = true;
      ExpectDeselectedInPlace(Case.From, '3', SelectAndClick(Case.From, Case.To));
      EXPECT_EQ(CaptionAt(Case.To.Row, Case.To.Col), "");
      Empty(Case.Blocker.Row, Case.Blocker.Col);
      // With the way clear the same move is allowed.
      MyTurn = true;
      ExpectMoved(Case.From, Case.To, '3', SelectAndClick(Case.From, Case.To));
      Empty(Case.To.Row, Case.To.Col);
    }
}

TEST_F(PlayTest, ScoutNeverStopsOnALake) {
  PutOwn(3, 2, '3');
  for (const TCellPos Lake : {TCellPos{4, 2}, TCellPos{5, 2}, TCellPos{7, 2}}) {
    ExpectDeselectedInPlace({3, 2}, '3', SelectAndClick({3, 2}, Lake));
    EXPECT_EQ(Board[std::size_t(At(Lake.Row, Lake.Col))], ' ');
    EXPECT_EQ(CaptionAt(Lake.Row, Lake.Col), "");
  }
  PutOwn(5, 1, '3');
  ExpectDeselectedInPlace({5, 1}, '3', SelectAndClick({5, 1}, {5, 3}));
  ExpectDeselectedInPlace({5, 1}, '3', SelectAndClick({5, 1}, {5, 2}));
}

TEST_F(PlayTest, ScoutHasNoLongMoveOffItsRowAndColumn) {
  PutOwn(10, 4, '3');
  for (const TCellPos To : {TCellPos{8, 6}, TCellPos{8, 2}, TCellPos{9, 6}, TCellPos{8, 5}, TCellPos{11, 2}})
    ExpectDeselectedInPlace({10, 4}, '3', SelectAndClick({10, 4}, To));
}

TEST_F(PlayTest, AfterAMoveNextToAnEnemyTheScoutHasNoLongMove) {
  PutOwn(8, 0, '3');
  PutEnemy(7, 1, '6');  // on a diagonal of (8,0), on a side of (7,0)
  ClickAt(8, 0);
  ClickAt(7, 0);
  ASSERT_TRUE(MoveMade);
  EXPECT_EQ(Link.Take(5), SelectionBytes(8, 0));
  ClickAt(4, 0);  // up the clear column: a long move in a fresh turn
  EXPECT_EQ(Link.Take(121), BoardBytes() + "S");
  EXPECT_EQ(CaptionAt(7, 0), "3");
  EXPECT_EQ(CaptionAt(4, 0), "");
  EXPECT_EQ(Board[40], ' ');
  EXPECT_FALSE(MyTurn);
  EXPECT_FALSE(MoveMade);
  EXPECT_EQ(SelRow, -1);
  EXPECT_EQ(CellAt(7, 0)->Color(), clOlive);
}

TEST_F(PlayTest, MoveAwayFromAnEnemyEndsTheTurnAtOnce) {
  PutOwn(9, 4, '6');
  PutEnemy(9, 3, '2');
  const std::string Sent = SelectAndClick({9, 4}, {9, 5});
  ExpectMoved({9, 4}, {9, 5}, '6', Sent);
  EXPECT_FALSE(MoveMade);
}

TEST_F(PlayTest, EnemyOnlyOnADiagonalAfterTheMoveEndsTheTurn) {
  PutOwn(9, 4, '6');
  PutEnemy(7, 5, '2');
  const std::string Sent = SelectAndClick({9, 4}, {8, 4});
  ExpectMoved({9, 4}, {8, 4}, '6', Sent);
  EXPECT_FALSE(MoveMade);
}

TEST_F(PlayTest, WithARoleTheStatusLineTellsTheOpponentIsOnTurn) {
  Form1->Label25->SetCaption(YourTurn);
  PutOwn(10, 4, '7');
  ClickAt(10, 4);
  EXPECT_EQ(Form1->Label25->Caption(), YourTurn);
  ClickAt(11, 4);
  EXPECT_EQ(Form1->Label25->Caption(), OpponentsTurn);
  EXPECT_EQ(Link.Take(125), SelectionBytes(10, 4) + BoardBytes());
}

TEST_F(PlayFixture, WithoutARoleTheTurnEndsButNoBoardLeaves) {
  ASSERT_EQ(Role(), TRole::None);
  Form1->Label25->SetCaption(YourTurn);
  PutOwn(9, 4, '5');
  PutEnemy(8, 4, '4');
  ClickAt(9, 4);
  ClickAt(10, 4);
  EXPECT_FALSE(MyTurn);
  EXPECT_EQ(SelRow, -1);
  EXPECT_EQ(CaptionAt(10, 4), "5");
  EXPECT_EQ(CellAt(10, 4)->Color(), clOlive);
  EXPECT_EQ(Form1->Label25->Caption(), YourTurn);
  EXPECT_EQ(Link.Take(5), SelectionBytes(9, 4)) << "selections go out whatever the role, boards do not";

  // A move next to an enemy, then a click that is no target: the turn ends
  // and only the deselection goes out.
  MyTurn = true;
  ClickAt(10, 4);
  ClickAt(9, 4);
  ASSERT_TRUE(MoveMade);
  ClickAt(9, 4);
  EXPECT_FALSE(MyTurn);
  EXPECT_FALSE(MoveMade);
  EXPECT_EQ(SelRow, -1);
  EXPECT_EQ(Form1->Label25->Caption(), YourTurn);
  EXPECT_EQ(Link.Take(6), SelectionBytes(10, 4) + "S");
}

class SousedTable : public GameFixture, public ::testing::WithParamInterface<TCellPos> {};

TEST_P(SousedTable, LooksOnlyAtTheSidesThatLieOnTheBoard) {
  const TCellPos Sel = GetParam();
  SelRow = Sel.Row;
  SelCol = Sel.Col;
  PutOwn(Sel.Row, Sel.Col, '5');
  EXPECT_FALSE(TNLabel::soused());
  for (int i = 0; i < 120; ++i) {
    if (i == At(Sel.Row, Sel.Col)) continue;
    const int Row = i / 10;
    const int Col = i % 10;
    const bool SharesASide = std::abs(Row - Sel.Row) + std::abs(Col - Sel.Col) == 1;
    Cells[std::size_t(i)]->SetCaption(HiddenPiece);
    EXPECT_EQ(TNLabel::soused(), SharesASide) << "x at " << Row << "," << Col;
    // An own piece or an enemy byte without its "x" is no hidden enemy.
    Cells[std::size_t(i)]->SetCaption("4");
    EXPECT_FALSE(TNLabel::soused()) << "own piece at " << Row << "," << Col;
    Cells[std::size_t(i)]->SetCaption("");
    Board[std::size_t(i)] = 0xB4;
    EXPECT_FALSE(TNLabel::soused()) << "enemy byte at " << Row << "," << Col;
    Board[std::size_t(i)] = ' ';
  }
}

INSTANTIATE_TEST_SUITE_P(EdgesAndCorners, SousedTable,
                         ::testing::Values(TCellPos{0, 0}, TCellPos{0, 9}, TCellPos{11, 0}, TCellPos{11, 9},
                                           TCellPos{0, 4}, TCellPos{11, 5}, TCellPos{3, 0}, TCellPos{4, 9},
                                           TCellPos{6, 0}, TCellPos{9, 9}, TCellPos{5, 5}),
                         [](const ::testing::TestParamInfo<TCellPos>& Info) {
                           return "Row" + std::to_string(Info.param.Row) + "Col" + std::to_string(Info.param.Col);
                         });
