// The three levels: the positions the hard level draws fit what it knows,
// its search sees what hangs and what ends a game, the easy level's
// mistakes are real but never illegal, and no level gambles away its last
// piece that can move.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>

#include "Sampler.h"
#include "bot/Strategy.h"
#include "game/Unit2.h"

using namespace bot;

namespace {

// Rows top to bottom as the host sees them: "." empty, "x" hidden enemy,
// anything else one of our pieces; lakes stay where the board has them.
TView Position(const std::vector<std::string>& Picture) {
  TView View = BlankView(TSide::Server);
  for (int r = 0; r < int(Picture.size()); ++r)
    for (int c = 0; c < int(Picture[r].size()); ++c)
      if (Picture[r][c] != '.') View.Cells[CellIndex(r, c)] = Picture[r][c];
  return View;
}

void CountEnemy(TView& View, const std::map<char, int>& Left) {
  View.Counters.fill(0);
  for (const auto& [Symbol, Count] : Left) View.Counters[std::size_t(KindIndex(Symbol))] = Count;
}

int At(int Row, int Col) { return CellIndex(Row, Col); }

// Our flag and minefields in the back row, out of the way.
std::vector<std::string> WithHome(std::vector<std::string> Top) {
  while (Top.size() < 11) Top.emplace_back("..........");
  Top.emplace_back("MMMMVMMMM.");
  return Top;
}

constexpr int Work = 4000;
constexpr TLevel Thinking[] = {TLevel::Easy, TLevel::Normal, TLevel::Hard};

TAction DecideOrFail(TLevel Level, const TView& View, const TMemory& Memory, std::uint64_t Seed) {
  TRng Rng(Seed);
  const auto Action = Decide(Level, View, Memory, Rng, Work);
  EXPECT_TRUE(Action);
  return Action.value_or(TAction{});
}

// ---------------------------------------------------------------- sampling

// Where the sampler puts the first piece of a kind, counted over 2000 draws.
std::map<int, int> WhereDrawn(const TSampler& Sampler, char Kind, std::uint64_t Seed) {
  TRng Rng(Seed);
  std::map<int, int> At;
  for (int Draw = 0; Draw < 2000; ++Draw) {
    const TKinds Kinds = Sampler.Draw(Rng);
    ++At[int(std::ranges::find(Kinds, Kind) - Kinds.begin())];
  }
  return At;
}

class Sampling : public ::testing::Test {
protected:
  void SetUp() override {
    View = Position(WithHome({"xxxxxxxxxx", "xxxxxxxxxx", "", "....x...x.", "", "", "", "", "", ".4........"}));
    CountEnemy(View, {{'9', 1}, {'8', 1}, {'6', 2}, {'4', 3}, {'3', 3}, {'2', 2}, {'M', 8}, {'V', 1}, {'5', 1}});
    Memory.Notes[At(3, 4)] = {0, true, '6'};  // it took our 5
    Memory.Notes[At(3, 8)] = {0, true, 0};
    Memory.Notes[At(1, 0)] = {'M', false, 0};
    Memory.Notes[At(0, 3)] = {0, true, 0};
  }
  TView View;
  TMemory Memory;
};

TEST_F(Sampling, EveryDrawnPositionFitsWhatIsKnown) {
  const TSampler Sampler(View, Memory);
  TRng Rng(1);
  for (int Draw = 0; Draw < 300; ++Draw) {
    const TKinds Kinds = Sampler.Draw(Rng);
    std::map<char, int> Count;
    for (int i = 0; i < int(BoardSize); ++i) {
      if (View.Cells[i] != EnemyCell) {
        EXPECT_EQ(Kinds[i], 0) << i;
        continue;
      }
      ++Count[Kinds[i]];
      if (Memory.Notes[i].Moved) {
        EXPECT_TRUE(IsMovable(Kinds[i])) << "a moved piece drawn as " << Kinds[i];
      }
    }
    EXPECT_EQ(Kinds[At(1, 0)], 'M');
    EXPECT_GE(Kinds[At(3, 4)], '6');
    for (const TPieceKind& Kind : PieceKinds) EXPECT_EQ(Count[Kind.Symbol], View.EnemyLeft(Kind.Symbol)) << Kind.Symbol;
  }
}

TEST_F(Sampling, TheFlagIsDrawnMostlyAtTheBackAndBesideASeenMinefield) {
  std::map<int, int> FlagAt = WhereDrawn(TSampler(View, Memory), 'V', 2);
  int BackRow = 0;
  for (int c = 0; c < BoardCols; ++c) BackRow += FlagAt[At(0, c)];
  EXPECT_GT(BackRow, 1000);
  // Beside the minefield that was seen, more often than in the other corner,
  // walled in as well but by pieces not known.
  EXPECT_GT(FlagAt[At(0, 0)], 1.25 * FlagAt[At(0, 9)]);
  EXPECT_EQ(FlagAt[At(0, 3)], 0) << "a piece that moved is no flag";
}

TEST_F(Sampling, TheFlagIsDrawnMostlyWhereNoSideLiesOpen) {
  std::map<int, int> FlagAt = WhereDrawn(TSampler(View, Memory), 'V', 4);
  // Beside the piece that moved off the back row, against one walled in on
  // its three sides by pieces that never moved; and a row in front of it,
  // open to the empty row beyond.
  EXPECT_GT(FlagAt[At(0, 6)], 4 * FlagAt[At(0, 4)]);
  EXPECT_GT(FlagAt[At(0, 6)], 4 * FlagAt[At(1, 6)]);
  EXPECT_GT(FlagAt[At(0, 4)], 0) << "an open side makes a flag less likely, not impossible";
}

TEST_F(Sampling, DrawsRepeatForASeed) {
  const TSampler Sampler(View, Memory);
  TRng A(9), B(9);
  for (int Draw = 0; Draw < 20; ++Draw) EXPECT_EQ(Sampler.Draw(A), Sampler.Draw(B));
}

TEST(SpySampling, APieceThatCameUpToOurMarshalIsTheSpyMoreOften) {
  // Two moved pieces, each as likely as the other to be anything: one near
  // our marshal, beside it or a step and an attack away, one far from it.
  for (const int Near : {At(4, 4), At(3, 6)}) {
    TView View = Position(WithHome({"xxxxxxxxxx", "", "", "x.........", "", "....9.....", "", "", "", ".4........"}));
    View.Cells[Near] = EnemyCell;
    CountEnemy(View, {{'1', 1}, {'5', 1}, {'4', 2}, {'M', 7}, {'V', 1}});
    TMemory Memory;
    Memory.Notes[At(3, 0)] = {0, true, 0};
    Memory.Notes[Near] = {0, true, 0};
    std::map<int, int> SpyAt = WhereDrawn(TSampler(View, Memory), '1', 3);
    EXPECT_GT(SpyAt[Near], 2 * SpyAt[At(3, 0)]) << RowOf(Near) << "," << ColOf(Near);
    EXPECT_GT(SpyAt[At(3, 0)], 0) << "the far piece may still be the spy";
  }
}

TEST(SpySampling, APieceBesideOurMarshalIsSuspectedWhereverTheOthersStand) {
  // Seven moved pieces and seven kinds that move: the spy and six 4s. The
  // one beside our marshal is the spy as often whether the six far ones lie
  // before it in the board's order or after it.
  std::map<int, int> NearIsSpy;
  for (const int FarRow : {1, 9}) {
    TView View = Position(WithHome({".........x", "", "", "", "", "....x.....", "....9....."}));
    for (int c = 0; c < 6; ++c) View.Cells[At(FarRow, c)] = EnemyCell;
    CountEnemy(View, {{'1', 1}, {'4', 6}, {'V', 1}});
    TMemory Memory;
    Memory.Notes[At(5, 4)] = {0, true, 0};
    for (int c = 0; c < 6; ++c) Memory.Notes[At(FarRow, c)] = {0, true, 0};
    NearIsSpy[FarRow] = WhereDrawn(TSampler(View, Memory), '1', 5)[At(5, 4)];
  }
  EXPECT_GT(NearIsSpy[1], 1000) << "drawn last, the piece beside the marshal lost its suspicion";
  EXPECT_GT(NearIsSpy[9], 1000);
  EXPECT_LT(std::abs(NearIsSpy[1] - NearIsSpy[9]), 200);
}

// ---------------------------------------------------------------- hard

TEST(HardLevel, TakesThePieceThatCanOnlyBeTheFlag) {
  TView View = Position(WithHome({"x.........", "", "", "", "", "....x.....", "....5.....", "", "", ".4........"}));
  CountEnemy(View, {{'6', 1}, {'V', 1}});
  TMemory Memory;
  Memory.Notes[At(0, 0)] = {0, true, 0};
  for (std::uint64_t Seed = 1; Seed <= 5; ++Seed)
    EXPECT_EQ(DecideOrFail(TLevel::Hard, View, Memory, Seed).Target, At(5, 4)) << Seed;
}

TEST(HardLevel, TakesNoPieceWhoseLossLeavesTheOpponentUnableToMove) {
  // The opponent's one other piece that may move stands walled in by its own
  // minefields: taking the free one ends the game as a draw.
  TView View = Position(
      WithHome({"xxx.......", "xxx.......", "xxx.......", "", "", "....x.....", "....7.....", "", "", ".4........"}));
  CountEnemy(View, {{'4', 1}, {'2', 1}, {'M', 8}, {'V', 1}});
  TMemory Memory;
  Memory.Notes[At(5, 4)] = {'4', true, 0};
  Memory.Notes[At(1, 1)] = {'2', false, 0};
  for (const int Cell : {At(0, 0), At(0, 1), At(0, 2), At(1, 0), At(1, 2), At(2, 0), At(2, 1), At(2, 2)})
    Memory.Notes[Cell] = {'M', false, 0};
  for (std::uint64_t Seed = 1; Seed <= 5; ++Seed)
    EXPECT_NE(DecideOrFail(TLevel::Hard, View, Memory, Seed).Target, At(5, 4)) << Seed;
}

TEST(HardLevel, TriesForTheFlagOnTheTurnAfterTheOpponentsLastPieceFell) {
  // The opponent has only minefields and its flag left, so whatever we do
  // but take the flag ends the game as a draw when its turn comes: our
  // miner, beside pieces that never moved, attacks one of them.
  TView View = Position(WithHome({"xxxxx.....", "x.x.......", ".2........", "", "", "", "", "", "", ".4........"}));
  CountEnemy(View, {{'M', 6}, {'V', 1}});
  for (std::uint64_t Seed = 1; Seed <= 5; ++Seed) {
    const TAction Action = DecideOrFail(TLevel::Hard, View, TMemory{}, Seed);
    EXPECT_EQ(Action.From, At(2, 1)) << Seed;
    EXPECT_TRUE(Action.Attacks()) << Seed;
  }
}

TEST(HardLevel, SavesAPieceThatWouldBeTaken) {
  // The opponent has no piece that may move but the spy, so the "x" that
  // moved is the spy, though never seen; from there it could step beside
  // the marshal and take it.
  TView View = Position(WithHome({"xxxxxxxxx.", "", "", "....x.....", "", "....9.....", "", "", "", ".4........"}));
  CountEnemy(View, {{'1', 1}, {'M', 8}, {'V', 1}});
  TMemory Memory;
  Memory.Notes[At(3, 4)] = {0, true, 0};
  for (std::uint64_t Seed = 1; Seed <= 5; ++Seed) {
    const TAction Action = DecideOrFail(TLevel::Hard, View, Memory, Seed);
    EXPECT_EQ(Action.From, At(5, 4)) << Seed;
    EXPECT_GE(RowOf(Action.To), 6) << "still in the spy's reach, seed " << Seed;
  }
}

TEST(HardLevel, LeavesPiecesThatNeverMovedToItsMiners) {
  // Our marshal stands beside the opponent's back row, where four pieces
  // never moved: three minefields and the flag, for all it knows. Our
  // miners are on their way; the opponent still has five pieces that move,
  // so there is time. The fewer our miners, the dearer each, but that makes
  // the marshal no cheaper a probe.
  for (const std::string Miners : {"2222......", "2........."}) {
    TView View = Position(WithHome({"xxxx......", ".9........", "", ".........x", "......x...", ".2......x.", "", "",
                                    "x.......x.", ".4........", Miners}));
    CountEnemy(View, {{'5', 1}, {'4', 2}, {'3', 2}, {'M', 3}, {'V', 1}});
    TMemory Memory;
    for (const int Cell : {At(3, 9), At(4, 6), At(5, 8), At(8, 0), At(8, 8)}) Memory.Notes[Cell] = {0, true, 0};
    for (std::uint64_t Seed = 1; Seed <= 5; ++Seed) {
      const TAction Action = DecideOrFail(TLevel::Hard, View, Memory, Seed);
      EXPECT_FALSE(Action.Attacks() && Action.From == At(1, 1)) << Miners << ", seed " << Seed;
    }
  }
}

TEST(HardLevel, GoesAfterAKnownPieceRatherThanWaitBesidePiecesThatNeverMoved) {
  // Our marshal, the only piece of ours that moves, stands beside the
  // opponent's back row, where four pieces never moved: three minefields and
  // the flag, for all it knows. A 6 that has shown itself stands in the open,
  // three steps away; the opponent's other pieces have all moved and stand
  // far from it.
  TView View = Position(
      WithHome({"xxxx......", ".9...xxxxx", "....xxxxxx", "....xxxxxx", "x.........", "", "", "", "", "", ""}));
  CountEnemy(View, {{'8', 1}, {'7', 2}, {'6', 1}, {'5', 4}, {'4', 4}, {'3', 6}, {'M', 3}, {'V', 1}});
  TMemory Memory;
  for (int Cell = At(1, 5); Cell < At(4, 0); ++Cell)
    if (View.Cells[Cell] == EnemyCell) Memory.Notes[Cell] = {0, true, 0};
  Memory.Notes[At(4, 0)] = {'6', true, 0};
  for (std::uint64_t Seed = 1; Seed <= 5; ++Seed) {
    const TAction Action = DecideOrFail(TLevel::Hard, View, Memory, Seed);
    EXPECT_EQ(Action.From, At(1, 1)) << Seed;
    EXPECT_LT(KingSteps(Action.To, At(4, 0)), KingSteps(At(1, 1), At(4, 0))) << Seed;
  }
}

TEST(HardLevel, TakesItsMinerToTheFlagRatherThanToTheNearestMinefield) {
  // Only the corner piece never moved and is not known: it is the flag,
  // behind two minefields that were seen. A third minefield stands alone a
  // step nearer to our miner; the opponent's pieces that move are far off.
  TView View =
      Position(WithHome({"xx........", "x.........", ".....2..x.", "", "", "", "", "", ".........x", ".........x"}));
  CountEnemy(View, {{'5', 1}, {'3', 1}, {'M', 3}, {'V', 1}});
  TMemory Memory;
  for (const int Cell : {At(0, 1), At(1, 0), At(2, 8)}) Memory.Notes[Cell] = {'M', false, 0};
  Memory.Notes[At(8, 9)] = {'3', true, 0};
  Memory.Notes[At(9, 9)] = {'5', true, 0};
  for (std::uint64_t Seed = 1; Seed <= 5; ++Seed) {
    const TAction Action = DecideOrFail(TLevel::Hard, View, Memory, Seed);
    EXPECT_EQ(Action.From, At(2, 5)) << Seed;
    EXPECT_LT(ColOf(Action.To), 5) << "towards the flag, seed " << Seed;
  }
}

TEST(HardLevel, SendsAMinerForTheFlagWhileItsOtherPiecesHaveQuarryNearby) {
  // The opponent is down to four scouts that have shown themselves, a few
  // steps from our stronger pieces: chasing them earns little, and taking
  // the last ones ends the game as a draw. Only our miner far back can take
  // the flag behind its two minefields in the corner.
  TView View = Position(
      WithHome({"xx........", "x...x.x.x.", ".........x", "", "....56..78", "", "", "", "", "", "2........."}));
  CountEnemy(View, {{'3', 4}, {'M', 2}, {'V', 1}});
  TMemory Memory;
  for (const int Cell : {At(0, 1), At(1, 0)}) Memory.Notes[Cell] = {'M', false, 0};
  for (const int Cell : {At(1, 4), At(1, 6), At(1, 8), At(2, 9)}) Memory.Notes[Cell] = {'3', true, 0};
  for (std::uint64_t Seed = 1; Seed <= 5; ++Seed) {
    const TAction Action = DecideOrFail(TLevel::Hard, View, Memory, Seed);
    EXPECT_EQ(Action.From, At(10, 0)) << Seed;
    EXPECT_LT(RowOf(Action.To), 10) << "towards the flag, seed " << Seed;
  }
}

TEST(HardLevel, SendsAMinerForTheFlagOnceTheOpponentIsDownToItsLastPieceThatMoves) {
  // The opponent's one piece that moves stands far from ours; the nine that
  // never moved are its minefields and its flag. The game ends as a draw as
  // soon as that piece falls, so the miner that stands nearest to the corner
  // walled in at the back sets out, rather than a cadet drawn towards the
  // pieces it might take on the way.
  TView View = Position({"xx...x.xxx", "x..xx.....", "..........", ".....x....", "", "", "", ".4..6.....", ".2......9.",
                         "84........", ".M.M..M2M.", "MVM24..M4M"});
  CountEnemy(View, {{'2', 1}, {'M', 8}, {'V', 1}});
  TMemory Memory;
  Memory.Notes[At(3, 5)] = {0, true, 0};
  for (std::uint64_t Seed = 1; Seed <= 5; ++Seed) {
    const TAction Action = DecideOrFail(TLevel::Hard, View, Memory, Seed);
    EXPECT_EQ(Action.From, At(8, 1)) << Seed;
    EXPECT_LT(RowOf(Action.To), 8) << "up the board, seed " << Seed;
  }
}

TEST(HardLevel, TheSameSeedAndWorkGiveTheSameDecision) {
  TView View = Position(
      WithHome({"xxxxxxxxxx", "xxxxxxxxxx", "xxx.xx.xxx", "...x..x...", "", "", "", "", "..4.5.6.3.", "2.7.8.9.1."}));
  View.Counters = BlankView(TSide::Server).Counters;
  TMemory Memory;
  Memory.Notes[At(3, 3)] = {0, true, 0};
  for (std::uint64_t Seed = 1; Seed <= 5; ++Seed)
    EXPECT_EQ(DecideOrFail(TLevel::Hard, View, Memory, Seed), DecideOrFail(TLevel::Hard, View, Memory, Seed));
}

TEST(HardLevel, GoesToMeetAMinerOnItsWayToTheFlag) {
  // A miner that has shown itself is four turns from clearing a way to our
  // flag; a known 5 that our 6 could hunt instead stands the other way.
  TView View =
      Position({"xxxxxx....", "", "", "", ".........x", "", "", "", "x.......6.", "", "....M.....", "...MVM...."});
  CountEnemy(View, {{'5', 1}, {'2', 1}, {'M', 5}, {'V', 1}});
  TMemory Memory;
  Memory.Notes[At(8, 0)] = {'2', true, 0};
  Memory.Notes[At(4, 9)] = {'5', true, 0};
  const auto Distance = [](int Cell) { return KingSteps(Cell, At(8, 0)); };
  for (std::uint64_t Seed = 1; Seed <= 5; ++Seed) {
    const TAction Action = DecideOrFail(TLevel::Hard, View, Memory, Seed);
    EXPECT_LT(Distance(Action.To), Distance(Action.From)) << Seed;
  }
}

TEST(HardLevel, KeepsAGuardByItsFlag) {
  // Our one cadet stands two steps from our flag, beside miners that cannot
  // guard it; a shooter that showed itself could be taken after one step
  // away from the flag.
  TView View =
      Position({"xxxxxx....", "", "", "", "", "", "", "", ".......x..", "..........", "22....6...", "22.MVM...."});
  CountEnemy(View, {{'4', 1}, {'3', 2}, {'2', 2}, {'M', 1}, {'V', 1}});
  TMemory Memory;
  Memory.Notes[At(8, 7)] = {'4', true, 0};
  for (std::uint64_t Seed = 1; Seed <= 5; ++Seed) {
    const TAction Action = DecideOrFail(TLevel::Hard, View, Memory, Seed);
    EXPECT_LE(KingSteps(Action.From == At(10, 6) ? Action.To : At(10, 6), At(11, 4)), 2) << Seed;
  }
}

// ---------------------------------------------------------------- easy

TEST(EasyLevel, ForgetsAStrongerPieceItSawWhereTheNormalLevelDoesNot) {
  // Our captain beside an "x" that showed itself a general; the rest are
  // shooters and the flag, so a piece not remembered looks like an easy
  // catch. Enough of our pieces can move for the beginner to stay careless.
  TView View = Position(
      WithHome({"xxxxxxxxx.", "", "", "", "", "....x.....", "....7.....", "", "", ".4.4.5.6.6", "4.4.4....."}));
  CountEnemy(View, {{'8', 1}, {'4', 8}, {'V', 1}});
  TMemory Memory;
  Memory.Notes[At(5, 4)] = {'8', true, 0};
  int EasyAttacks = 0;
  for (std::uint64_t Seed = 1; Seed <= 40; ++Seed) {
    EXPECT_NE(DecideOrFail(TLevel::Normal, View, Memory, Seed).Target, At(5, 4)) << Seed;
    EasyAttacks += DecideOrFail(TLevel::Easy, View, Memory, Seed).Target == At(5, 4);
  }
  EXPECT_GT(EasyAttacks, 0) << "the easy level never made the beginner's mistake";
}

TEST(EasyLevel, StillStopsAPieceBesideItsFlag) {
  // A hidden piece has come round the minefields to our open flag.
  TView View = Position({"xxxxxxxxx.", "", "", "", "", "", "", "", "", "......4...", "....x.5...", "MMM.V.M..."});
  CountEnemy(View, {{'3', 1}, {'M', 8}, {'V', 1}});
  TMemory Memory;
  Memory.Notes[At(10, 4)] = {0, true, 0};
  for (std::uint64_t Seed = 1; Seed <= 20; ++Seed) {
    const TAction Action = DecideOrFail(TLevel::Easy, View, Memory, Seed);
    EXPECT_EQ(Action.Target, At(10, 4)) << Seed;
  }
}

TEST(EasyLevel, PlaysOnlyLegalActions) {
  const TView View = Position(WithHome(
      {"xxxxxxxxxx", "xxxxxxxxxx", "xx.xx.xxxx", "..x...x...", "", "", "", "3.....", "..4.5.6.3.", "2.7.8.9.1."}));
  const std::vector<TAction> Legal = LegalActions(View);
  for (std::uint64_t Seed = 1; Seed <= 100; ++Seed) {
    const TAction Action = DecideOrFail(TLevel::Easy, View, TMemory{}, Seed);
    EXPECT_NE(std::ranges::find(Legal, Action), Legal.end()) << Seed;
  }
}

// ---------------------------------------------------------------- all levels

TEST(EveryLevel, KeepsItsLastPieceThatCanMove) {
  // Our one piece that may move stands beside an "x" that may be a
  // minefield: losing it would end the game as a draw. The spy in the corner
  // is walled in by our own minefields and counts for nothing.
  TView View =
      Position({"xxxxxxxxx.", "", "", "", "", "", "....x.....", "....5.....", "", "", "MM........", "1MMMVMMM.."});
  CountEnemy(View, {{'4', 1}, {'M', 8}, {'V', 1}});
  for (const TLevel Level : {TLevel::Easy, TLevel::Normal, TLevel::Hard, TLevel::Random, TLevel::Greedy})
    for (std::uint64_t Seed = 1; Seed <= 10; ++Seed) {
      const TAction Action = DecideOrFail(Level, View, TMemory{}, Seed);
      EXPECT_FALSE(Action.Attacks()) << "level " << int(Level) << ", seed " << Seed;
    }
}

TEST(EveryThinkingLevel, RepeatsAStepRatherThanGambleItsLastPieceThatCanMove) {
  // Our last piece that may move, walled in by our minefields but for one
  // cell, has gone back and forth three times; the one action that repeats
  // nothing is an attack on a piece that may be the stronger one.
  TView View = Position({"xxxxxxxxxx", "", "", "", "", "", "", "", "", "MxM.......", "M5M.......", "M.MMV....."});
  CountEnemy(View, {{'6', 1}, {'4', 1}, {'M', 8}, {'V', 1}});
  TMemory Memory;
  Memory.Notes[At(9, 1)] = {0, true, 0};
  for (int Round = 0; Round < 3; ++Round) {
    Memory.Steps.emplace_back(At(10, 1), At(11, 1));
    Memory.Steps.emplace_back(At(11, 1), At(10, 1));
  }
  for (const TLevel Level : Thinking)
    for (std::uint64_t Seed = 1; Seed <= 5; ++Seed)
      EXPECT_FALSE(DecideOrFail(Level, View, Memory, Seed).Attacks()) << "level " << int(Level) << ", seed " << Seed;
}

TEST(EveryThinkingLevel, TriesForTheFlagWithItsLastPieceWhenTheOpponentHasNoneThatMoves) {
  // The opponent's last piece that moved has just fallen: after this turn
  // the game ends as a draw unless our marshal, our last piece that can
  // move, takes the flag. Beside it stands one of the two pieces left, the
  // one in the back row.
  TView View = Position({"....x.....", "....9.....", "", "x.........", "", "", "", "", "", "", "", "MMMMVMMM.."});
  CountEnemy(View, {{'M', 1}, {'V', 1}});
  for (const TLevel Level : Thinking)
    for (std::uint64_t Seed = 1; Seed <= 5; ++Seed) {
      const TAction Action = DecideOrFail(Level, View, TMemory{}, Seed);
      EXPECT_EQ(Action.Target, At(0, 4)) << "level " << int(Level) << ", seed " << Seed;
    }
}

TEST(EveryLevel, AttacksWithItsLastPieceWhatCanOnlyBeMinefieldsOrTheFlag) {
  // The opponent's one piece that may move has shown itself by moving, so
  // the pieces that never moved are minefields and the flag: our last
  // miner may attack them without risk.
  TView View =
      Position({"xxxx......", "..2.......", "", "", "", "", ".........x", "", "", "", "MM........", "VMMMMMM..."});
  CountEnemy(View, {{'7', 1}, {'M', 3}, {'V', 1}});
  TMemory Memory;
  Memory.Notes[At(6, 9)] = {0, true, 0};
  for (const TLevel Level : Thinking)
    for (std::uint64_t Seed = 1; Seed <= 5; ++Seed) {
      const TAction Action = DecideOrFail(Level, View, Memory, Seed);
      EXPECT_TRUE(Action.Attacks()) << "level " << int(Level) << ", seed " << Seed;
    }
}

}  // namespace
