// The flag hunter: it reads the enemy's unmoved pieces for the flag and its
// ring of minefields, then leads its miners there under escort while scouts
// test the candidates. Elsewhere it weighs each action by what the hidden
// pieces may be, so that it neither throws pieces away nor lets easy
// captures pass.
#include <algorithm>
#include <array>
#include <cmath>
#include <deque>
#include <string>

#include "Pool.h"
#include "game/Combat.h"
#include "game/Unit2.h"

namespace bot::pool {

namespace {

constexpr int KindCount = int(PieceKinds.size());
constexpr int KindM = KindIndex('M');
constexpr int KindV = KindIndex('V');
constexpr int KindScout = KindIndex('3');
constexpr int Far = 99;

using TDist = std::array<double, KindCount>;
using TCells = std::array<char, BoardSize>;
using TField = std::array<int, BoardSize>;

TSide Other(TSide Side) { return Side == TSide::Server ? TSide::Client : TSide::Server; }
char SymbolOf(int Kind) { return PieceKinds[std::size_t(Kind)].Symbol; }

// ---------------------------------------------------------------- setup

// How much each kind likes each depth of the home rows (0 the back row).
struct TDepthTaste {
  char Symbol;
  std::array<double, HomeRowCount> Weight;
};
constexpr std::array<TDepthTaste, 9> DepthTastes = {{
    {'9', {0.2, 1, 3, 2}},
    {'8', {0.2, 1, 3, 2}},
    {'7', {0.3, 1, 2, 2}},
    {'1', {0.5, 3, 2, 0.3}},
    {'2', {1, 3, 2, 0.5}},
    {'6', {1, 2, 2, 2}},
    {'5', {1, 2, 2, 2}},
    {'4', {1, 2, 2, 2}},
    {'3', {0.5, 1, 2, 4}},
}};

int CellAt(TSide Side, int Depth, int Col) { return CellIndex(RowAtDepth(Side, Depth), Col); }

// Minefields on the sides of and in front of a back-row cell, as far as the
// board and the spare count allow.
void Ring(TSide Side, int Col, int Spare, TCells& Plan) {
  const std::array<std::pair<int, int>, 5> Around = {{{0, -1}, {0, 1}, {1, 0}, {1, -1}, {1, 1}}};
  for (const auto& [Depth, Offset] : Around) {
    const int c = Col + Offset;
    if (Spare == 0 || c < 0 || c >= BoardCols) continue;
    char& Slot = Plan[CellAt(Side, Depth, c)];
    if (Slot != 0) continue;
    Slot = 'M';
    --Spare;
  }
}

int Pick(const std::vector<double>& Weights, TRng& Rng) {
  std::discrete_distribution<int> Draw(Weights.begin(), Weights.end());
  return Draw(Rng);
}

}  // namespace

std::vector<int> HunterSetup(TSide Side, TRng& Rng) {
  TCells Plan{};
  const int FlagCol = std::uniform_int_distribution<int>(0, BoardCols - 1)(Rng);
  Plan[CellAt(Side, 0, FlagCol)] = 'V';
  // Half the time a second ring around a common piece draws testers away.
  int Decoy = -1;
  if (std::bernoulli_distribution(0.5)(Rng)) {
    std::vector<double> Weights(BoardCols);
    // Off the edges, where its minefields would wall the piece in.
    for (int c = 1; c + 1 < BoardCols; ++c) Weights[c] = std::abs(c - FlagCol) >= 4 ? 1 : 0;
    Decoy = Pick(Weights, Rng);
    Plan[CellAt(Side, 0, Decoy)] = '4';
  }
  Ring(Side, FlagCol, 5, Plan);
  if (Decoy >= 0) Ring(Side, Decoy, 3, Plan);
  std::vector<int> Open;
  for (int d = 0; d < HomeRowCount; ++d)
    for (int c = 0; c < BoardCols; ++c)
      if (Plan[CellAt(Side, d, c)] == 0) Open.push_back(CellAt(Side, d, c));
  // Spare minefields block the second and third rows.
  std::string Rest;
  const int Placed = int(std::count(Plan.begin(), Plan.end(), 'M'));
  Rest.append(std::size_t(std::ranges::count(SetupOrder, 'M') - Placed), 'M');
  for (const TDepthTaste& Taste : DepthTastes) {
    const int Count = int(std::ranges::count(SetupOrder, Taste.Symbol));
    Rest.append(std::size_t(Count - (Decoy >= 0 && Taste.Symbol == '4')), Taste.Symbol);
  }
  for (const char Symbol : Rest) {
    std::vector<double> Weights;
    for (const int Cell : Open) {
      const int Depth = DepthOf(Side, RowOf(Cell));
      const auto Taste = std::ranges::find(DepthTastes, Symbol, &TDepthTaste::Symbol);
      Weights.push_back(Symbol == 'M' ? (Depth == 1 || Depth == 2 ? 1 : 0.05) : Taste->Weight[Depth]);
    }
    const int i = Pick(Weights, Rng);
    Plan[Open[i]] = Symbol;
    Open.erase(Open.begin() + i);
  }
  std::vector<int> Order;
  std::array<bool, BoardSize> Used{};
  for (const char Symbol : SetupOrder)
    for (int Cell = 0; Cell < int(BoardSize); ++Cell)
      if (Plan[Cell] == Symbol && !Used[Cell]) {
        Used[Cell] = true;
        Order.push_back(Cell);
        break;
      }
  return Order;
}

namespace {

// ---------------------------------------------------------------- belief

struct TBelief {
  std::array<TDist, BoardSize> P{};  // on enemy cells: the chance of each kind
  std::array<double, BoardSize> Flag{};
};

// Where a setup keeps its flag: at the back, among pieces that never moved.
constexpr std::array<double, HomeRowCount> FlagByDepth = {6, 1.2, 0.15, 0.02};
constexpr std::array<double, HomeRowCount> MineByDepth = {1.4, 1.5, 1, 0.6};

bool StillEnemy(const TView& View, const TMemory& Memory, int Cell) {
  return View.Cells[Cell] == EnemyCell && !Memory.Notes[Cell].Moved;
}

TDist Prior(const TView& View, const TMemory& Memory, int Cell, const std::array<double, BoardSize>& Flag) {
  TDist W;
  W.fill(1);
  const TEnemyNote& Note = Memory.Notes[Cell];
  if (Note.Kind) {
    W.fill(0);
    W[std::size_t(KindIndex(static_cast<unsigned char>(Note.Kind)))] = 1;
    return W;
  }
  for (int k = 0; k < KindCount; ++k)
    if (Note.MinRank && (!IsMovable(SymbolOf(k)) || SymbolOf(k) < Note.MinRank)) W[k] = 0;
  if (Note.Moved) {
    W[KindM] = W[KindV] = 0;
    return W;
  }
  const TSide Them = Other(View.Side);
  const int Depth = std::clamp(DepthOf(Them, RowOf(Cell)), 0, HomeRowCount - 1);
  int Cover = 0;
  double NextToMine = 0, NextToFlag = 0;
  for (const TStep Step : NeighbourSteps) {
    const int r = RowOf(Cell) + Step.Rows, c = ColOf(Cell) + Step.Cols;
    const int n = OnBoard(r, c) ? CellIndex(r, c) : -1;
    Cover += n < 0 || StillEnemy(View, Memory, n);
    if (n >= 0 && Memory.Notes[n].Kind == 'M' && View.Cells[n] == EnemyCell) NextToMine = 1;
    if (n >= 0) NextToFlag = std::max(NextToFlag, Flag[n]);
  }
  W[KindV] = FlagByDepth[Depth] * std::pow(0.25 + Cover / 8.0, 2) * (1 + 3 * NextToMine);
  W[KindM] = MineByDepth[Depth] * (1 + 4 * NextToFlag);
  return W;
}

// Fits the cells' priors to the counters: each cell holds one piece and each
// kind has as many pieces as its counter says.
void Fit(const TView& View, std::vector<int>& Cells, std::array<TDist, BoardSize>& P) {
  for (int Round = 0; Round < 12; ++Round) {
    for (const int c : Cells) {
      double Sum = 0;
      for (const double x : P[c]) Sum += x;
      if (Sum > 0)
        for (double& x : P[c]) x /= Sum;
    }
    if (Round == 11) break;
    for (int k = 0; k < KindCount; ++k) {
      double Sum = 0;
      for (const int c : Cells) Sum += P[c][k];
      const double Want = View.Counters[std::size_t(k)];
      if (Sum > 0)
        for (const int c : Cells) P[c][k] *= Want / Sum;
    }
  }
}

TBelief Believe(const TView& View, const TMemory& Memory) {
  TBelief Belief;
  std::vector<int> Cells;
  for (int c = 0; c < int(BoardSize); ++c)
    if (View.Cells[c] == EnemyCell) Cells.push_back(c);
  // Twice: the second pass puts minefields around the likely flags.
  for (int Pass = 0; Pass < 2; ++Pass) {
    for (const int c : Cells) Belief.P[c] = Prior(View, Memory, c, Belief.Flag);
    Fit(View, Cells, Belief.P);
    for (const int c : Cells) Belief.Flag[c] = Belief.P[c][KindV];
  }
  return Belief;
}

// ---------------------------------------------------------------- values

struct TValues {
  std::array<double, 10> Ours{};  // by rank symbol '0'..'9'
  std::array<double, KindCount> Theirs{};
};

constexpr std::array<double, 10> RankValue = {0, 3, 2.5, 1.2, 2, 2.6, 3.4, 4.6, 6.5, 9};
constexpr double FlagValue = 30;

TValues ValuesFor(const TView& View) {
  TValues Values;
  int Miners = 0, Movers = 0, Theirs = 0;
  bool OurMarshal = false;
  for (const char c : View.Cells) {
    Miners += c == '2';
    Movers += IsMovable(c);
    OurMarshal |= c == '9';
  }
  for (const TPieceKind& Kind : PieceKinds) Theirs += IsMovable(Kind.Symbol) ? View.EnemyLeft(Kind.Symbol) : 0;
  // A side left without a piece that can move ends the game drawn: we keep
  // ours, and leave them their last one while their flag stands.
  for (int r = 1; r <= 9; ++r) Values.Ours[r] = RankValue[r] + (Movers <= 2 ? 6 : 0);
  // Miners grow dear as they get few; the spy matters while their marshal lives.
  Values.Ours[2] += 0.6 * std::max(0, 6 - Miners) * (View.EnemyLeft('M') > 0);
  Values.Ours[1] = View.EnemyLeft('9') ? 3.5 : 0.5;
  for (int k = 0; k < KindCount; ++k) Values.Theirs[k] = IsMovable(SymbolOf(k)) ? RankValue[SymbolOf(k) - '0'] : 0.6;
  Values.Theirs[KindIndex('1')] = OurMarshal ? 3 : 0.5;
  if (Theirs <= 1)
    for (int k = 0; k < KindCount; ++k)
      if (IsMovable(SymbolOf(k))) Values.Theirs[k] = 0;
  Values.Theirs[KindV] = FlagValue;
  return Values;
}

double OursValue(const TValues& Values, char Symbol) { return Values.Ours[std::size_t(Symbol - '0')]; }

// ---------------------------------------------------------------- danger

// The chances that an enemy piece of the belief P, attacking our piece,
// beats it or falls with it.
std::pair<double, double> Odds(const TDist& P, char Ours, bool ScoutOnly) {
  double Win = 0, Tie = 0;
  for (int k = 0; k < KindCount; ++k) {
    if (!IsMovable(SymbolOf(k)) || (ScoutOnly && k != KindScout)) continue;
    const TOutcome Out = AttackOutcome(static_cast<unsigned char>(SymbolOf(k)), static_cast<unsigned char>(Ours));
    Win += P[k] * (Out == TOutcome::AttackerWins);
    Tie += P[k] * (Out == TOutcome::BothRemoved);
  }
  return {Win, Tie};
}

// Does an enemy scout run along a line to a cell beside Cell?
bool ScoutReaches(const TCells& Cells, int Enemy, int Cell) {
  for (const int Stop : SideNeighbours(Cell)) {
    if (Cells[Stop] != EmptyCell || (RowOf(Stop) != RowOf(Enemy) && ColOf(Stop) != ColOf(Enemy))) continue;
    const int Step = RowOf(Stop) == RowOf(Enemy) ? (Stop > Enemy ? 1 : -1) : (Stop > Enemy ? BoardCols : -BoardCols);
    bool Clear = true;
    for (int c = Enemy + Step; c != Stop && Clear; c += Step) Clear = Cells[c] == EmptyCell || Cells[c] == LakeCell;
    if (Clear) return true;
  }
  return false;
}

// The value we expect to lose on Cell during the enemy's next turn.
double Danger(const TCells& Cells, const TBelief& Belief, const TMemory& Memory, const TValues& Values, int Cell,
              char Ours) {
  double Safe = 1;
  for (int e = 0; e < int(BoardSize); ++e) {
    if (Cells[e] != EnemyCell || KingSteps(e, Cell) > 3) continue;
    bool Reaches = SideBySide(e, Cell);
    for (const int n : AllNeighbours(e)) Reaches |= Cells[n] == EmptyCell && SideBySide(n, Cell);
    const bool ByRun = !Reaches && ScoutReaches(Cells, e, Cell);
    if (!Reaches && !ByRun) continue;
    const auto [Win, Tie] = Odds(Belief.P[e], Ours, ByRun);
    const double Bold = Memory.Notes[e].Moved ? 0.8 : 0.45;
    Safe *= 1 - Bold * (Win + 0.6 * Tie);
  }
  return OursValue(Values, Ours) * (1 - Safe);
}

// ---------------------------------------------------------------- plan

// Steps over land, lakes and our fixed pieces in the way.
TField Distances(const TView& View, const std::vector<int>& Sources) {
  TField D;
  D.fill(Far);
  std::deque<int> Queue;
  for (const int s : Sources) {
    D[s] = 0;
    Queue.push_back(s);
  }
  while (!Queue.empty()) {
    const int c = Queue.front();
    Queue.pop_front();
    for (const int n : AllNeighbours(c)) {
      const char Shown = View.Cells[n];
      if (D[n] != Far || Shown == LakeCell || Shown == 'M' || Shown == 'V') continue;
      D[n] = D[c] + 1;
      Queue.push_back(n);
    }
  }
  return D;
}

struct TPlan {
  int Target = -1;     // the likeliest flag
  int Lead = -1;       // the miner that goes for it
  int Escort = -1;     // a strong piece that walks with it
  TField ToTarget{};   // steps to the target
  TField ToEscort{};   // steps to the escort
  TField ToStill{};    // steps to a piece that never moved
  TField ToEnemy{};    // steps to any enemy piece
  TField ToMarshal{};  // steps to their marshal, when known
  int OurFlag = -1;
};

int Nearest(const TView& View, const TField& D, std::string_view Symbols) {
  int Best = -1;
  for (int c = 0; c < int(BoardSize); ++c)
    if (Symbols.find(View.Cells[c]) != std::string_view::npos && (Best < 0 || D[c] < D[Best])) Best = c;
  return Best;
}

TPlan PlanFor(const TView& View, const TMemory& Memory, const TBelief& Belief) {
  TPlan Plan;
  std::vector<int> Still, Enemies, Marshal;
  for (int c = 0; c < int(BoardSize); ++c) {
    if (View.Cells[c] != EnemyCell) continue;
    Enemies.push_back(c);
    if (!Memory.Notes[c].Moved) Still.push_back(c);
    if (Memory.Notes[c].Kind == '9') Marshal.push_back(c);
    if (Plan.Target < 0 || Belief.Flag[c] > Belief.Flag[Plan.Target]) Plan.Target = c;
  }
  Plan.OurFlag = int(std::ranges::find(View.Cells, 'V') - View.Cells.begin());
  if (Plan.Target < 0) return Plan;
  Plan.ToTarget = Distances(View, {Plan.Target});
  Plan.ToStill = Distances(View, Still);
  Plan.ToEnemy = Distances(View, Enemies);
  Plan.ToMarshal = Distances(View, Marshal);
  // Without miners any piece will do: the flag may lie open.
  Plan.Lead = Nearest(View, Plan.ToTarget, "2");
  if (Plan.Lead < 0) Plan.Lead = Nearest(View, Plan.ToTarget, "123456789");
  Plan.Escort = Nearest(View, Plan.ToTarget, "987");
  Plan.ToEscort = Plan.Escort >= 0 ? Distances(View, {Plan.Escort}) : Plan.ToTarget;
  return Plan;
}

// How well placed a piece of ours is for its part in the hunt.
double Place(const TPlan& Plan, int From, char Symbol, int Cell) {
  if (Plan.Target < 0) return 0;
  // The escort clears the way and the lead miner keeps close behind it.
  if (From == Plan.Escort) return -0.35 * Plan.ToTarget[Cell];
  if (From == Plan.Lead) return -0.5 * Plan.ToTarget[Cell] - 0.2 * std::max(0, Plan.ToEscort[Cell] - 1);
  switch (Symbol) {
    case '2': return -0.15 * Plan.ToTarget[Cell];
    case '3': return -0.08 * Plan.ToStill[Cell];
    case '1': return -0.15 * std::min(Plan.ToMarshal[Cell], 12);
    default: return -0.15 * Plan.ToEnemy[Cell];
  }
}

// ---------------------------------------------------------------- choice

struct TJudge {
  const TView& View;
  const TMemory& Memory;
  const TBelief& Belief;
  const TPlan& Plan;
  const TValues& Values;
};

// A minefield is worth more the likelier the flag it guards; a lost attack on
// a piece that never moved still tells what it is.
double Gain(const TJudge& J, int Kind, int Target) {
  double Value = J.Values.Theirs[Kind];
  // Whatever comes near our flag must go.
  if (J.Plan.OurFlag < int(BoardSize)) Value += 1.5 * std::max(0, 4 - KingSteps(Target, J.Plan.OurFlag));
  if (Kind == KindM)
    for (const int n : SideNeighbours(Target)) Value = std::max(Value, 0.6 + 6 * J.Belief.Flag[n]);
  return Value;
}

double Score(const TJudge& J, const TAction& A) {
  const char Ours = J.View.Cells[A.From];
  TCells After = J.View.Cells;
  After[A.From] = EmptyCell;
  After[A.To] = Ours;
  double Total = Danger(J.View.Cells, J.Belief, J.Memory, J.Values, A.From, Ours);
  double Survive = 1;
  if (A.Attacks()) {
    const TDist& P = J.Belief.P[A.Target];
    const double Info = J.Memory.Notes[A.Target].Kind ? 0 : J.Memory.Notes[A.Target].Moved ? 0.1 : 0.35;
    Survive = 0;
    for (int k = 0; k < KindCount; ++k) {
      if (P[k] <= 0) continue;
      switch (AttackOutcome(static_cast<unsigned char>(Ours), static_cast<unsigned char>(SymbolOf(k)))) {
        case TOutcome::FlagTaken:
        case TOutcome::AttackerWins:
          Total += P[k] * Gain(J, k, A.Target);
          Survive += P[k];
          break;
        case TOutcome::BothRemoved: Total += P[k] * (Gain(J, k, A.Target) - OursValue(J.Values, Ours)); break;
        case TOutcome::AttackerRemoved: Total += P[k] * (Info - OursValue(J.Values, Ours)); break;
      }
    }
    After[A.Target] = EmptyCell;
  }
  Total -= Survive * Danger(After, J.Belief, J.Memory, J.Values, A.To, Ours);
  // The longer the game, the harder it presses on.
  const double Press = 1 + double(J.Memory.Steps.size()) / 150;
  Total += Press * (Survive * Place(J.Plan, A.From, Ours, A.To) - Place(J.Plan, A.From, Ours, A.From));
  // Going back and forth wastes the turns the hunt needs.
  const auto& Steps = J.Memory.Steps;
  if (A.Moves() && !Steps.empty()) {
    if (Steps.back() == std::pair(A.To, A.From)) Total -= 0.3;
    Total -= 0.1 * J.Memory.PairCount(Steps.back(), {A.From, A.To});
  }
  return Total;
}

}  // namespace

std::optional<TAction> HunterDecide(const TView& View, const TMemory& Memory, TRng& Rng) {
  const std::vector<TAction> Actions = LegalActions(View);
  if (Actions.empty()) return std::nullopt;
  const TBelief Belief = Believe(View, Memory);
  const TPlan Plan = PlanFor(View, Memory, Belief);
  const TValues Values = ValuesFor(View);
  const TJudge Judge{View, Memory, Belief, Plan, Values};
  std::uniform_real_distribution<double> Noise(0, 0.05);
  const TAction* Best = nullptr;
  double BestScore = 0;
  for (const TAction& A : Actions) {
    const double s = Score(Judge, A) + Noise(Rng);
    if (!Best || s > BestScore) {
      Best = &A;
      BestScore = s;
    }
  }
  return *Best;
}

}  // namespace bot::pool
