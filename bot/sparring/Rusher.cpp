// The rusher: its strongest pieces stand in front and go for the enemy from
// the first turn, trading freely, while the rest of the front line follows.
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <string_view>

#include "Pool.h"
#include "game/Combat.h"
#include "game/Unit2.h"

namespace bot::pool {

namespace {

// Our own indexing of the kinds: the rank order, then minefield and flag.
constexpr std::string_view Kinds = "123456789MV";
constexpr int KindCount = int(Kinds.size());
constexpr int Mine = 9, Flag = 10;

using TOdds = std::array<double, KindCount>;

// What a piece is worth; the flag stands for the game itself.
constexpr TOdds Worth = {4, 3, 1.5, 2, 3, 4.5, 6, 9, 13, 1.5, 120};
// How much a step towards the enemy's back row counts, per kind.
constexpr TOdds Push = {0.02, 0.08, 0.12, 0.3, 0.4, 0.45, 0.6, 0.6, 0.6, 0, 0};
// A rusher minds its own losses less than a careful player.
constexpr double Trade = 0.75;
// A goal a step further away pulls this much less.
constexpr double Decay = 0.8;
// It hardly minds what the enemy may do to it next turn.
constexpr double Wariness = 0.2;
constexpr int Far = 99;

int KindOf(char Symbol) { return int(Kinds.find(Symbol)); }

// --- Setup -------------------------------------------------------------

// Kinds by depth, front first; the back rows are filled around flag and minefields.
constexpr std::string_view FrontRow = "9877666553";
constexpr std::string_view SecondRow = "5544421233";
constexpr std::string_view BackPieces = "22223333344";

template <typename T>
void Shuffle(T& Items, TRng& Rng) {
  std::shuffle(Items.begin(), Items.end(), Rng);
}

// --- Play ---------------------------------------------------------------

// What each enemy piece may be, and how far each cell is from striking it.
struct TSense {
  const TView& View;
  const TMemory& Memory;
  std::vector<int> Enemies;                       // cells of the "x"s
  std::vector<TOdds> Odds;                        // per enemy, what it may be
  std::vector<std::array<int, BoardSize>> Reach;  // per enemy, steps to a cell beside it
  int EnemyMovers = 0;
  int OwnMiners = 0;

  TSense(const TView& V, const TMemory& M);
  double OwnWorth(int Ours) const;
  double AttackValue(int Ours, int Enemy, bool Known) const;
  double Survival(int Ours, int Enemy) const;
  double Danger(int Ours, int Cell, int Vacated) const;
  double Pull(int Ours, int Cell) const;
};

bool IsEnemy(const TView& View, int Cell) { return View.Cells[Cell] == EnemyCell; }

// Unmoved pieces deep in the enemy's rows are the likelier flag.
double FlagWeight(const TView& View, int Cell) {
  const TSide Enemy = View.Side == TSide::Server ? TSide::Client : TSide::Server;
  constexpr std::array<double, 4> ByDepth = {5, 2, 1, 0.5};
  const int Depth = DepthOf(Enemy, RowOf(Cell));
  return Depth < 4 ? ByDepth[std::size_t(Depth)] : 0.2;
}

// Spreads the unknown enemy pieces over the "x"s that nobody has identified.
void Guess(TSense& S, const TOdds& Left) {
  double FlagWeights = 0, Unmoved = 0;
  for (std::size_t j = 0; j < S.Enemies.size(); ++j) {
    const TEnemyNote& Note = S.Memory.Notes[S.Enemies[j]];
    if (Note.Kind || Note.Moved) continue;
    FlagWeights += FlagWeight(S.View, S.Enemies[j]);
    ++Unmoved;
  }
  for (std::size_t j = 0; j < S.Enemies.size(); ++j) {
    const TEnemyNote& Note = S.Memory.Notes[S.Enemies[j]];
    TOdds& P = S.Odds[j];
    if (Note.Kind) {
      P[std::size_t(KindOf(Note.Kind))] = 1;
      continue;
    }
    double Fixed = 0;
    if (!Note.Moved && Unmoved > 0) {
      P[Flag] = FlagWeights > 0 ? Left[Flag] * FlagWeight(S.View, S.Enemies[j]) / FlagWeights : 0;
      P[Mine] = Left[Mine] / Unmoved;
      Fixed = std::min(0.95, P[Flag] + P[Mine]);
      const double Scale = Fixed > 0 ? Fixed / (P[Flag] + P[Mine]) : 0;
      P[Flag] *= Scale, P[Mine] *= Scale;
    }
    const int Lowest = Note.MinRank ? KindOf(Note.MinRank) : 0;
    double Sum = 0;
    for (int k = Lowest; k < Mine; ++k) Sum += Left[std::size_t(k)];
    for (int k = Lowest; k < Mine; ++k)
      P[std::size_t(k)] = (1 - Fixed) * (Sum > 0 ? Left[std::size_t(k)] / Sum : 1.0 / (Mine - Lowest));
  }
}

// Steps a piece needs to stand beside the enemy on Target; own minefields and
// the flag never make way, other own pieces do.
void FillReach(const TView& View, int Target, std::array<int, BoardSize>& Steps) {
  Steps.fill(Far);
  std::array<int, BoardSize> Queue{};
  int Head = 0, Tail = 0;
  const auto Open = [&](int c) {
    const char Shown = View.Cells[c];
    return Shown != LakeCell && Shown != EnemyCell && Shown != 'M' && Shown != 'V';
  };
  for (const int n : SideNeighbours(Target))
    if (Open(n) || View.IsOwnMovable(n)) Steps[n] = 0, Queue[Tail++] = n;
  while (Head < Tail) {
    const int c = Queue[Head++];
    for (const int n : AllNeighbours(c))
      if (Steps[n] == Far && Open(n)) Steps[n] = Steps[c] + 1, Queue[Tail++] = n;
  }
}

TSense::TSense(const TView& V, const TMemory& M) : View(V), Memory(M) {
  TOdds Left{};
  for (int k = 0; k < KindCount; ++k) Left[std::size_t(k)] = View.EnemyLeft(Kinds[std::size_t(k)]);
  for (int k = 0; k < Mine; ++k) EnemyMovers += int(Left[std::size_t(k)]);
  for (int c = 0; c < int(BoardSize); ++c) {
    OwnMiners += View.Cells[c] == '2';
    if (!IsEnemy(View, c)) continue;
    Enemies.push_back(c);
    if (const char Kind = Memory.Notes[c].Kind) {
      double& Count = Left[std::size_t(KindOf(Kind))];
      Count = std::max(0.0, Count - 1);
    }
  }
  Odds.assign(Enemies.size(), TOdds{});
  Guess(*this, Left);
  Reach.resize(Enemies.size());
  for (std::size_t j = 0; j < Enemies.size(); ++j) FillReach(View, Enemies[j], Reach[j]);
}

// Only miners open the way through minefields to the flag: the fewer we keep,
// the more each is worth while enemy minefields stand.
double TSense::OwnWorth(int Ours) const {
  if (Ours != 1) return Worth[std::size_t(Ours)];
  return 3 + 2.0 * View.EnemyLeft('M') / std::max(1, OwnMiners);
}

// Expected gain of our piece attacking enemy j, our own losses discounted.
double TSense::AttackValue(int Ours, int j, bool Known) const {
  const TOdds& P = Odds[std::size_t(j)];
  const double Info = Known ? 0 : Memory.Notes[Enemies[std::size_t(j)]].Moved ? 1.2 : 0.5;
  double Value = 0;
  for (int k = 0; k < KindCount; ++k) {
    if (P[std::size_t(k)] <= 0) continue;
    // Taking the last enemy piece that moves ends the game undecided.
    const double Gain = k < Mine && EnemyMovers <= 1 ? -30 : Worth[std::size_t(k)];
    const double Loss = Trade * OwnWorth(Ours);
    double Result = 0;
    switch (AttackOutcome(Kinds[std::size_t(Ours)], Kinds[std::size_t(k)])) {
      case TOutcome::FlagTaken: Result = Worth[Flag]; break;
      case TOutcome::AttackerWins: Result = Gain; break;
      case TOutcome::BothRemoved: Result = Gain - Loss; break;
      case TOutcome::AttackerRemoved: Result = Info - Loss; break;
    }
    Value += P[std::size_t(k)] * Result;
  }
  return Value;
}

double TSense::Survival(int Ours, int j) const {
  double Alive = 0;
  for (int k = 0; k < KindCount; ++k)
    if (AttackOutcome(Kinds[std::size_t(Ours)], Kinds[std::size_t(k)]) == TOutcome::AttackerWins)
      Alive += Odds[std::size_t(j)][std::size_t(k)];
  return Alive;
}

// What the enemy's next turn may cost our piece on Cell.
double TSense::Danger(int Ours, int Cell, int Vacated) const {
  double Worst = 0;
  for (std::size_t j = 0; j < Enemies.size(); ++j) {
    const int e = Enemies[j];
    if (KingSteps(e, Cell) > 2) continue;
    bool Strikes = SideBySide(e, Cell);
    for (const int n : AllNeighbours(e)) Strikes = Strikes || ((View.IsFree(n) || n == Vacated) && SideBySide(n, Cell));
    if (!Strikes) continue;
    double Threat = 0;
    for (int k = 0; k < Mine; ++k)
      if (AttackOutcome(Kinds[std::size_t(k)], Kinds[std::size_t(Ours)]) != TOutcome::AttackerRemoved)
        Threat += Odds[j][std::size_t(k)] * OwnWorth(Ours);
    Worst = std::max(Worst, Threat);
  }
  return Wariness * Worst;
}

// How strongly the best target within reach draws our piece on Cell.
double TSense::Pull(int Ours, int Cell) const {
  double Best = 0;
  for (std::size_t j = 0; j < Enemies.size(); ++j) {
    if (Reach[j][Cell] == Far) continue;
    const double Value = AttackValue(Ours, int(j), Memory.Notes[Enemies[j]].Kind != 0);
    if (Value > 0) Best = std::max(Best, Value * std::pow(Decay, Reach[j][Cell]));
  }
  return Best;
}

// Stepping back and forth gets a game nowhere.
double Repeats(const TMemory& Memory, const TAction& Action) {
  if (!Action.Moves()) return 0;
  double Penalty = 0;
  for (const auto& Step : Memory.Steps) Penalty += Step == std::pair(Action.From, Action.To) ? 0.15 : 0;
  if (!Memory.Steps.empty() && Memory.Steps.back() == std::pair(Action.To, Action.From)) Penalty += 0.6;
  return Penalty;
}

double Score(const TSense& S, const TAction& Action) {
  const int Ours = KindOf(S.View.Cells[Action.From]);
  double Value = -Repeats(S.Memory, Action);
  double Alive = 1;
  if (Action.Attacks()) {
    const int j = int(std::ranges::find(S.Enemies, Action.Target) - S.Enemies.begin());
    Value += S.AttackValue(Ours, j, S.Memory.Notes[Action.Target].Kind != 0);
    Alive = S.Survival(Ours, j);
  }
  if (Action.Moves()) {
    const int Ahead = DepthOf(S.View.Side, RowOf(Action.To)) - DepthOf(S.View.Side, RowOf(Action.From));
    Value += Push[std::size_t(Ours)] * Ahead;
    Value += Alive * S.Pull(Ours, Action.To) - S.Pull(Ours, Action.From);
    Value -= Alive * S.Danger(Ours, Action.To, Action.From) - S.Danger(Ours, Action.From, -1);
  }
  return Value;
}

}  // namespace

std::vector<int> RusherSetup(TSide Side, TRng& Rng) {
  std::array<std::array<char, BoardCols>, HomeRowCount> Plan{};  // [depth][col]
  const int FlagCol = int(Rng() % BoardCols);
  Plan[0][FlagCol] = 'V';
  Plan[1][FlagCol] = 'M';
  int Mines = 1;
  for (const int Col : {FlagCol - 1, FlagCol + 1})
    if (Col >= 0 && Col < BoardCols) Plan[0][Col] = 'M', ++Mines;
  // The other minefields scatter over the two back rows, some as a decoy.
  std::vector<int> Open;
  for (int Depth = 0; Depth < 2; ++Depth)
    for (int Col = 0; Col < BoardCols; ++Col)
      if (!Plan[Depth][Col]) Open.push_back(Depth * BoardCols + Col);
  Shuffle(Open, Rng);
  std::string Back(BackPieces);
  Shuffle(Back, Rng);
  std::size_t Next = 0;
  for (const int i : Open) Plan[i / BoardCols][i % BoardCols] = Mines < 8 ? (++Mines, 'M') : Back[Next++];
  std::string Front(FrontRow), Second(SecondRow);
  Shuffle(Front, Rng);
  Shuffle(Second, Rng);
  for (int Col = 0; Col < BoardCols; ++Col) Plan[3][Col] = Front[Col], Plan[2][Col] = Second[Col];
  std::vector<int> Cells;
  std::array<bool, HomeRowCount * BoardCols> Used{};
  for (const char Kind : SetupOrder)
    for (int i = 0; i < HomeRowCount * BoardCols; ++i)
      if (!Used[i] && Plan[i / BoardCols][i % BoardCols] == Kind) {
        Used[i] = true;
        Cells.push_back(CellIndex(RowAtDepth(Side, i / BoardCols), i % BoardCols));
        break;
      }
  return Cells;
}

std::optional<TAction> RusherDecide(const TView& View, const TMemory& Memory, TRng& Rng) {
  const std::vector<TAction> Actions = LegalActions(View);
  if (Actions.empty()) return std::nullopt;
  const TSense Sense(View, Memory);
  std::uniform_real_distribution<double> Jitter(0, 0.05);
  std::optional<TAction> Best;
  double BestValue = -std::numeric_limits<double>::infinity();
  for (const TAction& Action : Actions) {
    const double Value = Score(Sense, Action) + Jitter(Rng);
    if (Value > BestValue) BestValue = Value, Best = Action;
  }
  return Best;
}

}  // namespace bot::pool
