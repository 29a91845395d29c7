// The bot's decisions on positions drawn up as a person sees them, its memory
// of the opponent's pieces, and its setup.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "bot/Strategy.h"
#include "game/Unit2.h"

using namespace bot;

namespace {

// A position seen by the host (home rows 8 to 11, advancing upwards). Rows
// are written top to bottom: "." empty, "x" hidden enemy piece, "#" lake,
// anything else one of our pieces.
TView Position(const std::vector<std::string>& Picture) {
  TView View = BlankView(TSide::Server);
  for (int r = 0; r < BoardRows && r < int(Picture.size()); ++r)
    for (int c = 0; c < BoardCols && c < int(Picture[r].size()); ++c) {
      const char Shown = Picture[r][c];
      if (Shown != '.' && Shown != '#') View.Cells[CellIndex(r, c)] = Shown;
    }
  return View;
}

// Sets the counters to exactly the hidden pieces in the picture, of these kinds.
void CountEnemy(TView& View, const std::map<char, int>& Left) {
  View.Counters.fill(0);
  for (const auto& [Symbol, Count] : Left) View.Counters[std::size_t(KindIndex(Symbol))] = Count;
}

int At(int Row, int Col) { return CellIndex(Row, Col); }

TAction DecideOrFail(const TView& View, const TMemory& Memory, std::uint64_t Seed = 7) {
  TRng Rng(Seed);
  const auto Action = DecideNormal(View, Memory, Rng);
  EXPECT_TRUE(Action);
  return Action.value_or(TAction{});
}

// Cells from which the piece on Enemy could attack next turn: beside it, or
// beside a cell one step away.
std::set<int> AttackReach(const TView& View, int Enemy) {
  std::set<int> Reach;
  std::vector<int> Stands = {Enemy};
  for (const int n : AllNeighbours(Enemy))
    if (View.IsFree(n)) Stands.push_back(n);
  for (const int s : Stands)
    for (const int n : SideNeighbours(s)) Reach.insert(n);
  return Reach;
}

// Our back row keeps our flag and minefields out of the way of the tests.
std::vector<std::string> WithHome(std::vector<std::string> Top) {
  while (Top.size() < 11) Top.emplace_back("..........");
  Top.emplace_back("MMMMVMMMM.");
  return Top;
}

// ---------------------------------------------------------------- actions

TEST(BotActions, ScoutRunsOverLakesAndStopsAtPieces) {
  const TView View = Position(WithHome({"..........", "..x.......", "..........", "..........", "..##..##..",
                                        "..##..##..", "..##..##..", "..##..##..", "..3.....4.", ".........."}));
  const auto Actions = LegalActions(View);
  std::set<int> ScoutEnds;
  for (const TAction& Action : Actions)
    if (Action.From == At(8, 2) && !Action.Attacks()) ScoutEnds.insert(Action.To);
  // Up the column over the four lakes to row 2, under the "x"; not onto lakes.
  EXPECT_TRUE(ScoutEnds.count(At(3, 2)));
  EXPECT_TRUE(ScoutEnds.count(At(2, 2)));
  EXPECT_FALSE(ScoutEnds.count(At(1, 2)));
  EXPECT_FALSE(ScoutEnds.count(At(5, 2)));
  // Along the row up to the shooter, not beyond it.
  EXPECT_TRUE(ScoutEnds.count(At(8, 7)));
  EXPECT_FALSE(ScoutEnds.count(At(8, 9)));
  // From (2,2) the scout may go on to attack the "x" above it.
  EXPECT_NE(std::ranges::find(Actions, TAction{At(8, 2), At(2, 2), At(1, 2)}), Actions.end());
  // The shooter only steps, diagonals included.
  for (const TAction& Action : Actions) {
    if (Action.From == At(8, 8)) {
      EXPECT_LE(KingSteps(Action.To, At(8, 8)), 1);
    }
  }
}

TEST(BotActions, ClicksEndTheTurnEvenBesideAnEnemy) {
  const TView View = Position(WithHome({"", "", "", "", "", "", "", "", "....x.....", "....5....."}));
  // Stepping beside the "x" leaves the turn open: the second click on the piece ends it.
  EXPECT_EQ(ClicksFor({At(9, 4), At(8, 3), -1}, View), (std::vector<int>{At(9, 4), At(8, 3), At(8, 3)}));
  EXPECT_EQ(ClicksFor({At(9, 4), At(8, 3), At(8, 4)}, View), (std::vector<int>{At(9, 4), At(8, 3), At(8, 4)}));
  EXPECT_EQ(ClicksFor({At(9, 4), At(9, 4), At(8, 4)}, View), (std::vector<int>{At(9, 4), At(8, 4)}));
  EXPECT_EQ(ClicksFor({At(9, 4), At(10, 5), -1}, View), (std::vector<int>{At(9, 4), At(10, 5)}));
}

// ---------------------------------------------------------------- choices

// Nine hidden pieces that never moved, along the opponent's back row.
const std::string Filler = "xxxxxxxxx.";

TEST(BotChoices, AttacksAKnownWeakerPiece) {
  TView View = Position(WithHome({Filler, "", "", "", "", "....x.....", "....7.....", "", "", ".4........"}));
  CountEnemy(View, {{'5', 1}, {'M', 8}, {'V', 1}, {'6', 0}});
  View.Counters[std::size_t(KindIndex('3'))] = 1;  // one more moved piece somewhere
  TMemory Memory;
  Memory.Notes[At(5, 4)] = {'5', true, 0};
  const TAction Action = DecideOrFail(View, Memory);
  EXPECT_EQ(Action.From, At(6, 4));
  EXPECT_EQ(Action.Target, At(5, 4));
}

TEST(BotChoices, SendsTheMinerAtAKnownMinefieldAndNobodyElse) {
  // A minefield seen in the opponent's front row, our miner and cadet beside it.
  TView View = Position(WithHome({Filler, "", "", "....x6....", "....2.....", "", "", "", "", ".4........"}));
  CountEnemy(View, {{'M', 8}, {'V', 1}, {'3', 1}});
  TMemory Memory;
  Memory.Notes[At(3, 4)] = {'M', false, 0};
  for (std::uint64_t Seed = 1; Seed <= 10; ++Seed) {
    const TAction Action = DecideOrFail(View, Memory, Seed);
    EXPECT_EQ(Action.Target, At(3, 4)) << Seed;
    EXPECT_EQ(View.Cells[Action.From], '2') << Seed;
  }
  View.Cells[At(4, 4)] = EmptyCell;  // without the miner the minefield is left alone
  for (std::uint64_t Seed = 1; Seed <= 10; ++Seed) EXPECT_NE(DecideOrFail(View, Memory, Seed).Target, At(3, 4)) << Seed;
}

TEST(BotChoices, KeepsTheMarshalAwayFromTheSpy) {
  // The counters leave the opponent no movable piece but the spy, and the
  // "x" two rows above the marshal has moved: it is the spy, though never
  // seen. From there it could step beside the marshal and take it.
  TView View = Position(WithHome({Filler, "", "", "....x.....", "", "....9.....", "", "", "", ".4........"}));
  CountEnemy(View, {{'1', 1}, {'M', 8}, {'V', 1}});
  TMemory Memory;
  Memory.Notes[At(3, 4)] = {0, true, 0};
  const std::set<int> Reach = AttackReach(View, At(3, 4));
  ASSERT_TRUE(Reach.count(At(5, 4)));
  for (std::uint64_t Seed = 1; Seed <= 10; ++Seed) {
    const TAction Action = DecideOrFail(View, Memory, Seed);
    EXPECT_EQ(Action.From, At(5, 4)) << "the marshal is left where the spy can reach it, seed " << Seed;
    EXPECT_FALSE(Reach.count(Action.To)) << "seed " << Seed;
  }
}

TEST(BotChoices, KeepsTheMarshalOutOfASpysReach) {
  // The same spy, the marshal out of its reach: the marshal does not step in.
  TView View = Position(WithHome({Filler, "", "", "....x.....", "", "", "....9.....", "", "", ".4........"}));
  CountEnemy(View, {{'1', 1}, {'M', 8}, {'V', 1}});
  TMemory Memory;
  Memory.Notes[At(3, 4)] = {0, true, 0};
  const std::set<int> Reach = AttackReach(View, At(3, 4));
  for (std::uint64_t Seed = 1; Seed <= 10; ++Seed) {
    const TAction Action = DecideOrFail(View, Memory, Seed);
    if (Action.From == At(6, 4)) {
      EXPECT_FALSE(Reach.count(Action.To)) << "seed " << Seed;
    }
  }
}

TEST(BotChoices, RunsAScoutAlongAnOpenLine) {
  TView View = Position(WithHome({"xxxxxxxxxx", "xxxxxxxxxx", "", "", "", "", "", "", "", "....3...5."}));
  CountEnemy(View, {{'M', 8}, {'V', 1}, {'2', 3}, {'4', 4}, {'5', 4}});
  const TAction Action = DecideOrFail(View, TMemory{});
  EXPECT_EQ(Action.From, At(9, 4));
  EXPECT_GT(std::abs(RowOf(Action.To) - 9) + std::abs(ColOf(Action.To) - 4), 1) << "a run, not a step";
  EXPECT_TRUE(RowOf(Action.To) == 9 || ColOf(Action.To) == 4);
}

TEST(BotChoices, ProbesAnUnknownPieceWithALowRank) {
  TView View = Position(WithHome({Filler, "", "", "", "", "....x3....", "....8.....", "", "", ".4........"}));
  View.Counters = BlankView(TSide::Server).Counters;
  for (std::uint64_t Seed = 1; Seed <= 10; ++Seed) {
    // The scout attacks this piece or another hidden one after a run; the
    // general is not risked on what may be a minefield.
    const TAction Action = DecideOrFail(View, TMemory{}, Seed);
    EXPECT_TRUE(Action.Attacks()) << Seed;
    EXPECT_EQ(View.Cells[Action.From], '3') << Seed;
  }
}

TEST(BotChoices, LeavesTheOpponentItsLastMovablePiece) {
  // Taking it would end the game as a draw while the flag is still to be found.
  TView View = Position(WithHome({Filler, "", "", "", "", "....x.....", "....7.....", "", "", ".4........"}));
  CountEnemy(View, {{'4', 1}, {'M', 8}, {'V', 1}});
  TMemory Memory;
  Memory.Notes[At(5, 4)] = {'4', true, 0};
  for (std::uint64_t Seed = 1; Seed <= 10; ++Seed) EXPECT_NE(DecideOrFail(View, Memory, Seed).Target, At(5, 4));
}

TEST(BotChoices, AttacksThePieceThatCanOnlyBeTheFlag) {
  TView View = Position(WithHome({"x.........", "", "", "", "", "....x.....", "....5.....", "", "", ".4........"}));
  CountEnemy(View, {{'6', 1}, {'V', 1}});
  TMemory Memory;
  Memory.Notes[At(0, 0)] = {0, true, 0};  // the other one has moved
  const TAction Action = DecideOrFail(View, Memory);
  EXPECT_EQ(Action.Target, At(5, 4));
}

// ---------------------------------------------------------------- repetition

// The shooter's one safe cell away from the marshal beside it is (9,2),
// behind our minefields; it came from there.
TView Retreat() {
  TView View = Position({"xxxxxxxxxx", "xxxxxxxxxx", "xxxxxxxxxx", "", "", "", "", "", "x5M.......", "MM.M......",
                         "........4.", "MMMV......"});
  CountEnemy(View, {{'9', 1}, {'M', 8}, {'V', 1}, {'5', 4}, {'4', 5}, {'3', 8}, {'2', 4}});
  return View;
}

TEST(BotRepetition, StepsBackWhenThePairIsFresh) {
  TMemory Memory;
  Memory.Notes[At(8, 0)] = {'9', true, 0};
  Memory.Steps = {{At(9, 2), At(8, 1)}};
  const TAction Action = DecideOrFail(Retreat(), Memory);
  EXPECT_EQ(Action, (TAction{At(8, 1), At(9, 2), -1}));
}

TEST(BotRepetition, NeverPlaysTheSamePairOfStepsAThirdTime) {
  TMemory Memory;
  Memory.Notes[At(8, 0)] = {'9', true, 0};
  const std::pair Out(At(9, 2), At(8, 1));
  const std::pair Back(At(8, 1), At(9, 2));
  Memory.Steps = {Out, Back, Out, Back, Out};
  ASSERT_EQ(Memory.PairCount(Out, Back), 2);
  for (std::uint64_t Seed = 1; Seed <= 10; ++Seed) {
    const TAction Action = DecideOrFail(Retreat(), Memory, Seed);
    EXPECT_FALSE(Action.From == Back.first && Action.To == Back.second) << Seed;
  }
}

TEST(BotRepetition, ALongQuietGameRepeatsNoPairMoreThanTwice) {
  // Nothing to attack: only the small pull forward and chance move the pieces.
  TView View = Position(WithHome({"", "", "", "", "", "", "", "", "..4...5...", "....6....."}));
  CountEnemy(View, {});
  TMemory Memory;
  TRng Rng(3);
  std::map<std::pair<std::pair<int, int>, std::pair<int, int>>, int> Pairs;
  for (int Turn = 0; Turn < 150; ++Turn) {
    const auto Action = DecideNormal(View, Memory, Rng);
    ASSERT_TRUE(Action);
    ASSERT_TRUE(Action->Moves());
    if (!Memory.Steps.empty()) {
      const int Count = ++Pairs[{Memory.Steps.back(), {Action->From, Action->To}}];
      EXPECT_LE(Count, 2) << "turn " << Turn;
    }
    Memory.Steps.emplace_back(Action->From, Action->To);
    std::swap(View.Cells[Action->From], View.Cells[Action->To]);
  }
  EXPECT_GT(Pairs.size(), 20u);
}

// ---------------------------------------------------------------- memory

// The view after our turn, before the opponent's: an "x" on Enemy beside our
// piece Ours on (6,4), some more hidden pieces at the back.
TView Before(int Enemy, char Ours) {
  TView View = Position(WithHome({Filler, "", "", "", "", "", "", "", "", ".4........"}));
  View.Cells[Enemy] = EnemyCell;
  View.Cells[At(6, 4)] = Ours;
  return View;
}

TEST(BotMemory, FollowsAKnownPieceFromCellToCell) {
  TView View = Before(At(5, 5), '4');
  TMemory Memory;
  Memory.OwnTurnEnded({}, View);
  Memory.Notes[At(5, 5)] = {'6', false, 0};
  std::swap(View.Cells[At(5, 5)], View.Cells[At(4, 4)]);
  Memory.OpponentPlayed(View);
  EXPECT_EQ(Memory.Notes[At(4, 4)], (TEnemyNote{'6', true, 0}));
  EXPECT_EQ(Memory.Notes[At(5, 5)], TEnemyNote{});
  // A piece that moved is no minefield and no flag, even when its kind is unknown.
  std::swap(View.Cells[At(0, 3)], View.Cells[At(1, 3)]);
  Memory.OpponentPlayed(View);
  EXPECT_TRUE(Memory.Notes[At(1, 3)].Moved);
  EXPECT_FALSE(Memory.Notes[At(0, 2)].Moved);
}

struct TTaken {
  char Ours;
  bool Stepped;  // the attacker stepped beside our piece first
  TEnemyNote Learned;
};

class BotMemoryDeduction : public ::testing::TestWithParam<TTaken> {};

TEST_P(BotMemoryDeduction, AnAttackerThatTookOurPieceIsAtLeastStronger) {
  const TTaken& Case = GetParam();
  const int From = Case.Stepped ? At(4, 5) : At(5, 4);
  TView View = Before(From, Case.Ours);
  TMemory Memory;
  Memory.OwnTurnEnded({}, View);
  if (Case.Stepped) std::swap(View.Cells[At(4, 5)], View.Cells[At(5, 4)]);
  View.Cells[At(6, 4)] = EmptyCell;  // our piece is gone, the attacker stays
  Memory.OpponentPlayed(View);
  EXPECT_EQ(Memory.Notes[At(5, 4)], Case.Learned) << Case.Ours;
}

INSTANTIATE_TEST_SUITE_P(Kinds, BotMemoryDeduction,
                         ::testing::Values(TTaken{'9', false, {'1', true, 0}},  // only the spy takes a marshal
                                           TTaken{'M', false, {'2', true, 0}},  // only a miner clears a minefield
                                           TTaken{'8', true, {'9', true, '9'}}, TTaken{'5', true, {0, true, '6'}},
                                           TTaken{'1', false, {0, true, '2'}}));

TEST(BotMemory, RemembersTheKindItsAttackRevealed) {
  TView View = Before(At(5, 4), '5');
  TMemory Memory;
  Memory.OpponentPlayed(View);
  // Our attack lost: the defender stays and keeps the kind it showed.
  Memory.Revealed(At(5, 4), '7');
  View.Cells[At(6, 4)] = EmptyCell;
  Memory.OwnTurnEnded({At(6, 4), At(6, 4), At(5, 4)}, View);
  EXPECT_EQ(Memory.Notes[At(5, 4)].Kind, '7');
  // Our next attack takes it: nothing is left to remember there.
  Memory.Revealed(At(5, 4), '7');
  View.Cells[At(5, 4)] = EmptyCell;
  Memory.OwnTurnEnded({At(5, 5), At(5, 5), At(5, 4)}, View);
  EXPECT_EQ(Memory.Notes[At(5, 4)], TEnemyNote{});
}

TEST(BotMemory, ForgetsAKindTheCountersNoLongerHold) {
  TView View = Before(At(5, 4), '5');
  TMemory Memory;
  Memory.OwnTurnEnded({}, View);
  Memory.Notes[At(5, 4)] = {'7', true, 0};
  View.Counters[std::size_t(KindIndex('7'))] = 0;
  Memory.OpponentPlayed(View);
  EXPECT_EQ(Memory.Notes[At(5, 4)].Kind, 0);
}

// ---------------------------------------------------------------- setup

// Kind by cell after clicking the planned cells in the placement order.
std::map<int, char> Placed(const std::vector<int>& Clicks) {
  std::map<int, char> Kinds;
  for (std::size_t i = 0; i < Clicks.size(); ++i) Kinds[Clicks[i]] = SetupOrder[i];
  return Kinds;
}

TEST(BotSetup, FillsTheHomeRowsWithTheFlagBehindMinefields) {
  for (const TSide Side : {TSide::Server, TSide::Client})
    for (std::uint64_t Seed = 1; Seed <= 40; ++Seed) {
      TRng Rng(Seed);
      const std::vector<int> Clicks = PlanSetup(TLevel::Normal, Side, Rng);
      ASSERT_EQ(Clicks.size(), 40u);
      const std::map<int, char> Kinds = Placed(Clicks);
      ASSERT_EQ(Kinds.size(), 40u) << "a cell is clicked twice, seed " << Seed;
      for (const auto& [Cell, Kind] : Kinds) EXPECT_TRUE(IsHomeRow(Side, RowOf(Cell))) << Cell;
      const int Flag = Clicks[0];
      for (const int n : SideNeighbours(Flag)) {
        if (IsHomeRow(Side, RowOf(n))) {
          EXPECT_EQ(Kinds.at(n), 'M') << "seed " << Seed << " cell " << n;
        }
      }
      int FrontMines = 0;
      for (const auto& [Cell, Kind] : Kinds)
        FrontMines += DepthOf(Side, RowOf(Cell)) == HomeRowCount - 1 && Kind == 'M';
      EXPECT_LE(FrontMines, 3) << "the front row keeps pieces that can move, seed " << Seed;
    }
}

TEST(BotSetup, VariesFromGameToGameAndRepeatsForASeed) {
  std::set<std::map<int, char>> Layouts;
  std::set<int> FlagCells;
  for (std::uint64_t Seed = 1; Seed <= 40; ++Seed) {
    TRng Rng(Seed);
    const std::vector<int> Clicks = PlanSetup(TLevel::Normal, TSide::Server, Rng);
    Layouts.insert(Placed(Clicks));
    FlagCells.insert(Clicks[0]);
    TRng Again(Seed);
    EXPECT_EQ(PlanSetup(TLevel::Normal, TSide::Server, Again), Clicks);
  }
  EXPECT_EQ(Layouts.size(), 40u);
  EXPECT_GE(FlagCells.size(), 8u);
}

// Can the piece on From leave the home rows by single steps past our own
// minefields and flag? Other pieces move out of its way in time.
bool HasWayOut(const std::map<int, char>& Kinds, TSide Side, int From) {
  std::set<int> Seen = {From};
  std::vector<int> Open = {From};
  while (!Open.empty()) {
    const int Cell = Open.back();
    Open.pop_back();
    if (!IsHomeRow(Side, RowOf(Cell))) return true;
    for (const int n : AllNeighbours(Cell)) {
      const auto Kind = Kinds.find(n);
      const bool Wall = Kind != Kinds.end() && (Kind->second == 'M' || Kind->second == 'V');
      if (!Wall && !IsLake(RowOf(n), ColOf(n)) && Seen.insert(n).second) Open.push_back(n);
    }
  }
  return false;
}

TEST(BotSetup, ShutsNoPieceInBehindItsOwnMinefields) {
  for (const TLevel Level : {TLevel::Easy, TLevel::Normal, TLevel::Hard})
    for (const TSide Side : {TSide::Server, TSide::Client})
      for (std::uint64_t Seed = 1; Seed <= 300; ++Seed) {
        TRng Rng(Seed);
        const std::map<int, char> Kinds = Placed(PlanSetup(Level, Side, Rng));
        for (const auto& [Cell, Kind] : Kinds) {
          if (!IsMovable(Kind)) continue;
          EXPECT_TRUE(HasWayOut(Kinds, Side, Cell)) << "level " << int(Level) << " seed " << Seed << " cell " << Cell;
        }
      }
}

TEST(BotSetup, BaselinesPlaceAtRandomInTheirHomeRows) {
  TRng Rng(5);
  const std::vector<int> Clicks = PlanSetup(TLevel::Random, TSide::Client, Rng);
  const std::set<int> Cells(Clicks.begin(), Clicks.end());
  EXPECT_EQ(Cells.size(), 40u);
  EXPECT_EQ(*Cells.rbegin(), At(3, 9));
}

// ---------------------------------------------------------------- baselines

TEST(BotBaselines, GreedyAttacksWheneverAnEnemyIsBeside) {
  const TView View = Position(WithHome({Filler, "", "", "", "", "....x.....", "....3.....", "", "", ".4..5...6."}));
  for (std::uint64_t Seed = 1; Seed <= 20; ++Seed) {
    TRng Rng(Seed);
    const auto Action = Decide(TLevel::Greedy, View, TMemory{}, Rng, 0);
    ASSERT_TRUE(Action);
    EXPECT_EQ(*Action, (TAction{At(6, 4), At(6, 4), At(5, 4)})) << Seed;
  }
}

TEST(BotBaselines, GreedyOtherwiseStepsForward) {
  const TView View = Position(WithHome({Filler, "", "", "", "", "", "", "", "", ".4..5...6."}));
  std::set<int> Movers;
  for (std::uint64_t Seed = 1; Seed <= 20; ++Seed) {
    TRng Rng(Seed);
    const auto Action = Decide(TLevel::Greedy, View, TMemory{}, Rng, 0);
    ASSERT_TRUE(Action);
    EXPECT_EQ(RowOf(Action->To), 8) << Seed;
    Movers.insert(Action->From);
  }
  EXPECT_EQ(Movers.size(), 3u);
}

TEST(BotBaselines, RandomPlaysEveryKindOfLegalAction) {
  const TView View = Position(WithHome({Filler, "", "", "", "", "....x.....", "....3.....", "", "", ".4..5...6."}));
  const std::vector<TAction> Legal = LegalActions(View);
  bool Attacked = false, Ran = false, Stepped = false;
  for (std::uint64_t Seed = 1; Seed <= 300; ++Seed) {
    TRng Rng(Seed);
    const auto Action = Decide(TLevel::Random, View, TMemory{}, Rng, 0);
    ASSERT_TRUE(Action);
    ASSERT_NE(std::ranges::find(Legal, *Action), Legal.end());
    Attacked |= Action->Attacks();
    Ran |= std::abs(RowOf(Action->To) - RowOf(Action->From)) > 1;
    Stepped |= Action->Moves() && !Action->Attacks();
  }
  EXPECT_TRUE(Attacked && Ran && Stepped);
}

}  // namespace
