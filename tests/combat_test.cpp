// Who wins an attack, and what an attack made by clicks does to the board,
// the counters, the piece total and the bytes that reach the opponent.
#include "game/Combat.h"

#include "RulesFixture.h"
#include "game/Texts.h"
#include "vcl/Forms.h"
#include "vcl/Seams.h"

namespace {

// The rules in their order, written out apart from the product's table.
TOutcome RuleOutcome(char A, char D) {
  if (D == 'V') return TOutcome::FlagTaken;
  const bool Wins = (D == 'M' && A == '2') || (D == '9' && A == '1') || (A > D && !(D == '1' && A == '9') && D != 'M');
  if (Wins) return TOutcome::AttackerWins;
  if (A == D) return TOutcome::BothRemoved;
  return TOutcome::AttackerRemoved;
}

const char* Name(TOutcome Outcome) {
  switch (Outcome) {
    case TOutcome::AttackerWins: return "W";
    case TOutcome::BothRemoved: return "B";
    case TOutcome::AttackerRemoved: return "L";
    case TOutcome::FlagTaken: return "F";
  }
  return "?";
}

int StartCount(char Symbol) {
  const std::string Kinds = "987654321MV";
  const int Counts[] = {1, 1, 2, 3, 4, 5, 8, 6, 1, 8, 1};
  return Counts[Kinds.find(Symbol)];
}

}  // namespace

TEST(AttackOutcome, AllNinetyNinePairingsFollowTheRules) {
  int Checked = 0;
  for (const char A : std::string("123456789"))
    for (const char D : std::string("123456789MV")) {
      EXPECT_EQ(Name(AttackOutcome(static_cast<unsigned char>(A), static_cast<unsigned char>(D))),
                std::string(Name(RuleOutcome(A, D))))
          << A << " attacks " << D;
      ++Checked;
    }
  EXPECT_EQ(Checked, 99);

  // A few cells read straight off the printed table.
  struct TCell {
    char A;
    char D;
    TOutcome Outcome;
  };
  const TCell Printed[] = {
      {'1', '9', TOutcome::AttackerWins},    {'9', '1', TOutcome::AttackerRemoved},
      {'1', '1', TOutcome::BothRemoved},     {'1', '2', TOutcome::AttackerRemoved},
      {'2', 'M', TOutcome::AttackerWins},    {'3', 'M', TOutcome::AttackerRemoved},
      {'9', 'M', TOutcome::AttackerRemoved}, {'9', '8', TOutcome::AttackerWins},
      {'8', '9', TOutcome::AttackerRemoved}, {'5', 'V', TOutcome::FlagTaken},
      {'1', 'V', TOutcome::FlagTaken},       {'9', '9', TOutcome::BothRemoved},
      {'2', '1', TOutcome::AttackerWins},    {'7', '8', TOutcome::AttackerRemoved},
  };
  for (const TCell& Cell : Printed)
    EXPECT_EQ(Name(AttackOutcome(static_cast<unsigned char>(Cell.A), static_cast<unsigned char>(Cell.D))),
              std::string(Name(Cell.Outcome)))
        << Cell.A << " attacks " << Cell.D;
}

// A peer's board may carry any byte: such pieces meet by the same rules,
// their symbols compared as byte values.
TEST(AttackOutcome, OddBytesFromAPeerMeetByTheSameRules) {
  for (int A = 0; A < 0x80; ++A)
    for (int D = 0; D < 0x80; ++D) {
      // A blank is an empty cell; a cell showing "M", "V" or "x" is never selected.
      if (A == ' ' || A == 'M' || A == 'V' || A == 'x' || D == ' ') continue;
      ASSERT_EQ(Name(AttackOutcome(static_cast<unsigned char>(A), static_cast<unsigned char>(D))),
                std::string(Name(RuleOutcome(char(A), char(D)))))
          << "byte " << A << " attacks byte " << D;
    }
}

namespace {

struct TAttackCase {
  const char* Name;
  char Attacker;
  char Defender;
  bool DefenderLeaves;
  bool AttackerLeaves;
  int TotalDrop;
};

void PrintTo(const TAttackCase& Case, std::ostream* Out) { *Out << Case.Name; }

// Attacker at (9,4), defender straight above at (8,4).
class AttackTest : public PlayFixture {
protected:
  void SetUp() override {
    PlayFixture::SetUp();
    BecomeServer();
    // The fixture's recording, plus what the attacked cell shows while the thread waits.
    SetSeams({[this](const std::string& Text) {
                Messages.push_back(Text);
                if (WhileMessageShown) WhileMessageShown(Text);
              },
              [this](unsigned Milliseconds) {
                Sleeps.push_back(Milliseconds);
                ShownDuringWait.push_back(CaptionAt(8, 4));
              },
              {}});
  }

  std::vector<std::string> ShownDuringWait;
};

class AttackByClicks : public AttackTest, public ::testing::WithParamInterface<TAttackCase> {};

}  // namespace

TEST_P(AttackByClicks, RevealsThenRemovesTheLoserAndEndsTheTurn) {
  const TAttackCase& Case = GetParam();
  PutOwn(9, 4, Case.Attacker);
  PutEnemy(8, 4, Case.Defender);
  PutEnemy(9, 5, '6');  // another enemy beside the attacker stays untouched
  const std::string CounterBefore = CounterOf(Case.Defender);
  ASSERT_EQ(CounterBefore, std::to_string(StartCount(Case.Defender)));

  ClickAt(9, 4);
  ClickAt(8, 4);

  EXPECT_EQ(Sleeps, std::vector<unsigned>{3000});
  EXPECT_EQ(ShownDuringWait, std::vector<std::string>{std::string(1, Case.Defender)});
  EXPECT_EQ(CaptionAt(8, 4), Case.DefenderLeaves ? "" : HiddenPiece);
  EXPECT_EQ(Board[84], Case.DefenderLeaves ? 0x20 : (static_cast<unsigned char>(Case.Defender) | 0x80));
  EXPECT_EQ(CaptionAt(9, 4), Case.AttackerLeaves ? "" : std::string(1, Case.Attacker));
  EXPECT_EQ(Board[94], Case.AttackerLeaves ? 0x20 : static_cast<unsigned char>(Case.Attacker));
  EXPECT_EQ(CounterOf(Case.Defender), std::to_string(StartCount(Case.Defender) - (Case.DefenderLeaves ? 1 : 0)));
  EXPECT_EQ(PieceTotal, 80 - Case.TotalDrop);
  EXPECT_EQ(CaptionAt(9, 5), HiddenPiece);
  EXPECT_EQ(CounterOf('6'), "3");

  // The turn is over: no selection, no blue cell, the board went out and no "S".
  EXPECT_FALSE(MyTurn);
  EXPECT_FALSE(MoveMade);
  EXPECT_EQ(SelRow, -1);
  EXPECT_EQ(CellAt(9, 4)->Color(), clOlive);
  EXPECT_EQ(CellAt(8, 4)->Color(), clOlive);
  EXPECT_EQ(Link.Take(125), SelectionBytes(9, 4) + BoardBytes());
  EXPECT_EQ(Form1->Label25->Caption(), OpponentsTurn);
  EXPECT_TRUE(Messages.empty());
  EXPECT_FALSE(Application.Terminated());
}

INSTANTIATE_TEST_SUITE_P(Outcomes, AttackByClicks,
                         ::testing::Values(TAttackCase{"GeneralTakesCaptain", '8', '7', true, false, 1},
                                           TAttackCase{"SpyTakesMarshal", '1', '9', true, false, 1},
                                           TAttackCase{"MarshalFallsAttackingSpy", '9', '1', false, true, 0},
                                           TAttackCase{"MinerClearsMinefield", '2', 'M', true, false, 1},
                                           TAttackCase{"GeneralFallsOnMinefield", '8', 'M', false, true, 0},
                                           TAttackCase{"ScoutFallsAttackingShooter", '3', '4', false, true, 0},
                                           TAttackCase{"ShootersMeet", '4', '4', true, true, 2}),
                         [](const ::testing::TestParamInfo<TAttackCase>& Info) {
                           return std::string(Info.param.Name);
                         });

TEST_F(AttackTest, TakingTheFlagSendsTheLossNoticeBeforeTheBoxAndTheBoardAfterIt) {
  PutOwn(9, 4, '5');
  PutEnemy(8, 4, 'V');
  std::string ArrivedWhileBoxOpen;
  bool TerminatedWhileBoxOpen = true;
  WhileMessageShown = [&](const std::string&) {
    ArrivedWhileBoxOpen = Link.Take(5 + 6);
    TerminatedWhileBoxOpen = Application.Terminated();
  };

  ClickAt(9, 4);
  ClickAt(8, 4);

  EXPECT_EQ(ShownDuringWait, std::vector<std::string>{"V"});
  EXPECT_EQ(Sleeps, std::vector<unsigned>{3000});
  EXPECT_EQ(Messages, std::vector<std::string>{YouWon});
  EXPECT_EQ(ArrivedWhileBoxOpen, SelectionBytes(9, 4) + "prohra");
  EXPECT_FALSE(TerminatedWhileBoxOpen);
  EXPECT_TRUE(Application.Terminated());
  EXPECT_EQ(Link.Take(120), BoardBytes());

  // The flag stays where it stood, nothing is counted.
  EXPECT_EQ(Board[84], 0xD6);
  EXPECT_EQ(CaptionAt(8, 4), HiddenPiece);
  EXPECT_EQ(CaptionAt(9, 4), "5");
  EXPECT_EQ(CounterOf('V'), "1");
  EXPECT_EQ(PieceTotal, 80);
  EXPECT_FALSE(MyTurn);
  EXPECT_EQ(SelRow, -1);
  EXPECT_EQ(CellAt(9, 4)->Color(), clOlive);
}

TEST_F(AttackTest, AttackRightAfterAMoveEndsTheTurnWithoutADeselection) {
  PutOwn(10, 4, '6');
  PutEnemy(8, 4, '3');
  ClickAt(10, 4);
  ClickAt(9, 4);
  ASSERT_TRUE(MoveMade);
  EXPECT_EQ(Link.Take(5), SelectionBytes(10, 4));
  ClickAt(8, 4);
  EXPECT_EQ(ShownDuringWait, std::vector<std::string>{"3"});
  EXPECT_EQ(CaptionAt(8, 4), "");
  EXPECT_EQ(CaptionAt(9, 4), "6");
  EXPECT_EQ(CaptionAt(10, 4), "");
  EXPECT_EQ(CounterOf('3'), "7");
  EXPECT_EQ(PieceTotal, 79);
  EXPECT_FALSE(MyTurn);
  EXPECT_FALSE(MoveMade);
  EXPECT_EQ(CellAt(9, 4)->Color(), clOlive);
  EXPECT_EQ(Link.Take(120), BoardBytes());

  // The next turn starts with nothing selected: the first click selects.
  MyTurn = true;
  ClickAt(9, 4);
  EXPECT_EQ(SelRow, 9);
  EXPECT_EQ(CellAt(9, 4)->Color(), clBlue);
  EXPECT_EQ(Link.Take(5), SelectionBytes(9, 4));
}

TEST_F(AttackTest, ASurvivorNextToFurtherEnemiesStillEndsTheTurn) {
  PutOwn(9, 4, '9');
  PutEnemy(8, 4, '2');
  PutEnemy(9, 3, '8');
  PutEnemy(10, 4, '7');
  ClickAt(9, 4);
  ClickAt(8, 4);
  EXPECT_FALSE(MyTurn);
  EXPECT_EQ(SelRow, -1);
  EXPECT_EQ(Link.Take(125), SelectionBytes(9, 4) + BoardBytes());
  ClickAt(9, 3);  // no longer on turn: nothing
  EXPECT_EQ(CaptionAt(9, 3), HiddenPiece);
  EXPECT_EQ(Link.Take(), "");
}

// The wait holds the event loop, so the revealed piece shows only if it is
// painted before the wait starts.
TEST_F(AttackTest, TheRevealedPieceIsPaintedBeforeTheWait) {
  PutOwn(9, 4, '6');
  PutEnemy(8, 4, '3');
  TNLabel* Attacked = CellAt(8, 4);
  ASSERT_EQ(ShownText(*Attacked), "x");
  {
    // The window's first paint, however long a loaded machine takes for it,
    // and whatever follows it at once.
    const TPaintLog First(*Attacked);
    Form1->Show();
    ASSERT_TRUE(WaitUntil([&] { return !First.Texts().empty(); }));
    Settle();
  }
  const TPaintLog Log(*Attacked);
  std::vector<std::string> PaintedBeforeWait;
  SetSeams({[this](const std::string& Text) { Messages.push_back(Text); },
            [&](unsigned) { PaintedBeforeWait = Log.Texts(); },
            {}});

  ClickAt(9, 4);
  ClickAt(8, 4);

  EXPECT_EQ(PaintedBeforeWait, std::vector<std::string>{"3"});
  EXPECT_EQ(CaptionAt(8, 4), "");
}

// A peer's odd byte on the attacked cell names no kind: the piece is taken
// by the rules like any other, and no counter changes.
TEST_F(AttackTest, TakingAPieceOfNoKindChangesNoCounter) {
  PutOwn(9, 4, '5');
  PutEnemy(8, 4, '0');  // below every symbol: the attacker wins
  const std::string Kinds = "987654321MV";
  std::vector<std::string> Before;
  for (const char Kind : Kinds) Before.push_back(CounterOf(Kind));

  ClickAt(9, 4);
  ClickAt(8, 4);

  EXPECT_EQ(ShownDuringWait, std::vector<std::string>{"0"});
  EXPECT_EQ(CaptionAt(8, 4), "");
  EXPECT_EQ(Board[84], 0x20);
  EXPECT_EQ(CaptionAt(9, 4), "5");
  std::vector<std::string> After;
  for (const char Kind : Kinds) After.push_back(CounterOf(Kind));
  EXPECT_EQ(After, Before);
  EXPECT_EQ(PieceTotal, 79);
  EXPECT_FALSE(MyTurn);
  EXPECT_EQ(Link.Take(125), SelectionBytes(9, 4) + BoardBytes());
}
