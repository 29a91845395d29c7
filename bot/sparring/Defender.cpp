// The defender: a walled flag, a compact formation at home that strikes what
// comes near, and an offensive with miners and strong pieces once the
// opponent has spent much of his army on the wall.
#include <algorithm>
#include <array>
#include <functional>
#include <queue>
#include <random>

#include "Pool.h"
#include "game/Combat.h"
#include "game/Unit2.h"

namespace bot::pool {

namespace {

constexpr std::size_t KindCount = PieceKinds.size();
using TBelief = std::array<double, KindCount>;
using TCells = std::array<char, BoardSize>;
using TDistances = std::array<int, BoardSize>;

constexpr int MineKind = KindIndex('M');
constexpr int FlagKind = KindIndex('V');
constexpr double WinValue = 1000;
constexpr int FarAway = 1000;

// A piece's worth by legend order (9 .. 1, M, V); the flag is the game.
constexpr std::array<double, KindCount> BaseValue = {12, 9, 6.5, 4.5, 3, 2.2, 1.5, 3, 4, 0.6, WinValue};

int RankOf(char Symbol) { return IsMovable(Symbol) ? Symbol - '0' : 0; }
double Uniform(TRng& Rng) { return std::uniform_real_distribution<double>(0, 1)(Rng); }

// ---- Setup -------------------------------------------------------------

struct TPlanner {
  TSide Side;
  TRng& Rng;
  std::array<char, BoardSize> Kind{};
  int FlagCell = -1;
  int MarshalCell = -1;

  int Depth(int Cell) const { return DepthOf(Side, RowOf(Cell)); }
  int Col(int Cell) const { return ColOf(Cell); }

  // The free home cell that the kind likes best, with some noise for variety.
  int Place(char Symbol, double Noise, const std::function<double(int)>& Liking) {
    int Best = -1;
    double BestScore = -1e9;
    for (int Depth = 0; Depth < HomeRowCount; ++Depth)
      for (int Col = 0; Col < BoardCols; ++Col) {
        const int Cell = CellIndex(RowAtDepth(Side, Depth), Col);
        if (Kind[Cell]) continue;
        const double Score = Liking(Cell) + Noise * Uniform(Rng);
        if (Score > BestScore) BestScore = Score, Best = Cell;
      }
    Kind[Best] = Symbol;
    return Best;
  }
};

// Flag on the back row in a ring of minefields, the rest of the minefields
// as a second layer or as decoys, general and a captain as guards nearby,
// miners kept back for the late offensive, cheap pieces in front.
std::vector<int> PlanDefence(TSide Side, TRng& Rng) {
  TPlanner P{Side, Rng};
  P.FlagCell = P.Place('V', 1, [&](int c) { return P.Depth(c) == 0 ? 0 : -100; });
  const auto NearFlag = [&](int c) { return KingSteps(c, P.FlagCell); };
  for (int i = 0; i < 8; ++i)
    P.Place('M', i < 6 ? 2 : 9, [&](int c) { return NearFlag(c) == 1 ? 20 : 6 - 1.5 * NearFlag(c) - P.Depth(c); });
  P.Place('8', 3, [&](int c) { return 8 - 2 * NearFlag(c) + (P.Depth(c) >= 1 ? 2 : 0); });
  P.Place('7', 4, [&](int c) { return 8 - 2 * NearFlag(c) + (P.Depth(c) >= 1 ? 2 : 0); });
  P.MarshalCell =
      P.Place('9', 4, [&](int c) { return (P.Depth(c) >= 2 ? 3 : 0) - 0.6 * std::abs(2 * P.Col(c) - 9) / 2.0; });
  P.Place('1', 1, [&](int c) { return 10 - 3 * KingSteps(c, P.MarshalCell) - P.Depth(c); });
  for (int i = 0; i < 6; ++i) P.Place('2', 3, [&](int c) { return 5 - 2 * P.Depth(c); });
  P.Place('7', 4, [&](int c) { return P.Depth(c) == 2 ? 3 : 0; });
  for (int i = 0; i < 3; ++i) P.Place('6', 3, [&](int c) { return P.Depth(c) >= 2 ? 2 : 0; });
  for (int i = 0; i < 4; ++i) P.Place('5', 3, [&](int c) { return P.Depth(c) == 3 ? 3 : 0; });
  for (int i = 0; i < 5; ++i) P.Place('4', 3, [&](int c) { return P.Depth(c) == 3 ? 3 : 0; });
  for (int i = 0; i < 8; ++i) P.Place('3', 1, [](int) { return 0.0; });
  // Each kind's cells in the order in which the window asks for them.
  std::vector<int> Clicks;
  std::array<int, BoardSize> Used{};
  for (const char Symbol : SetupOrder)
    for (int Cell = 0; Cell < int(BoardSize); ++Cell)
      if (P.Kind[Cell] == Symbol && !Used[Cell]) {
        Used[Cell] = 1;
        Clicks.push_back(Cell);
        break;
      }
  return Clicks;
}

// ---- What the enemy pieces may be ---------------------------------------

struct TSituation {
  const TView& View;
  const TMemory& Memory;
  TSide EnemySide;
  std::array<TBelief, BoardSize> Beliefs{};
  int OwnFlag = -1;
  int EnemyMovable = 0;
  bool Offensive = false;
  bool AllOut = false;

  bool IsEnemy(int Cell) const { return View.Cells[Cell] == EnemyCell; }
  int OwnDepth(int Cell) const { return DepthOf(View.Side, RowOf(Cell)); }
};

// Where an unmoved piece could be the flag: deep in its home, among others that never moved.
double FlagLikeness(const TSituation& S, int Cell) {
  static constexpr std::array<double, HomeRowCount> ByDepth = {4, 2, 1, 0.5};
  const int Depth = DepthOf(S.EnemySide, RowOf(Cell));
  double Weight = Depth < HomeRowCount ? ByDepth[std::size_t(Depth)] : 0.1;
  for (const int n : AllNeighbours(Cell))
    if (S.IsEnemy(n) && !S.Memory.Notes[n].Moved) Weight *= 1.25;
  return Weight;
}

double Total(const TBelief& B) {
  double Sum = 0;
  for (const double p : B) Sum += p;
  return Sum;
}

void Normalise(TBelief& B) {
  const double Sum = Total(B);
  if (Sum > 0)
    for (double& p : B) p /= Sum;
}

void Believe(TSituation& S) {
  TBelief Pool{};
  for (std::size_t k = 0; k < KindCount; ++k) Pool[k] = S.View.Counters[k];
  int Unmoved = 0;
  double FlagWeights = 0;
  for (int i = 0; i < int(BoardSize); ++i) {
    if (!S.IsEnemy(i)) continue;
    const TEnemyNote& Note = S.Memory.Notes[i];
    if (Note.Kind) Pool[std::size_t(KindIndex(Note.Kind))] = std::max(0.0, Pool[std::size_t(KindIndex(Note.Kind))] - 1);
    if (!Note.Kind && !Note.Moved) ++Unmoved, FlagWeights += FlagLikeness(S, i);
  }
  double Movers = 0;
  for (std::size_t k = 0; k < KindCount; ++k)
    if (IsMovable(PieceKinds[k].Symbol)) Movers += Pool[k];
  for (int i = 0; i < int(BoardSize); ++i) {
    if (!S.IsEnemy(i)) continue;
    const TEnemyNote& Note = S.Memory.Notes[i];
    TBelief& B = S.Beliefs[std::size_t(i)];
    if (Note.Kind) {
      B[std::size_t(KindIndex(Note.Kind))] = 1;
      continue;
    }
    for (std::size_t k = 0; k < KindCount; ++k)
      if (IsMovable(PieceKinds[k].Symbol) && RankOf(PieceKinds[k].Symbol) >= std::max(1, RankOf(Note.MinRank)))
        B[k] = Pool[k];
    if (!Note.Moved && Unmoved > 0) {
      const double Mine = Pool[MineKind] / Unmoved, Flag = Pool[FlagKind] * FlagLikeness(S, i) / FlagWeights;
      const double Still = std::min(0.97, Mine + Flag), Scale = Still / std::max(1e-9, Mine + Flag);
      Normalise(B);
      for (double& p : B) p *= 1 - Still;
      B[MineKind] = Mine * Scale;
      B[FlagKind] = Flag * Scale;
    }
    Normalise(B);
    // Counters that disagree with the notes: fall back on anything that may move.
    if (Total(B) == 0)
      for (std::size_t k = 0; k < KindCount; ++k) B[k] = IsMovable(PieceKinds[k].Symbol) ? 1 : 0;
    Normalise(B);
  }
  S.EnemyMovable = int(Movers);
}

// ---- Values ------------------------------------------------------------

double OwnValue(const TSituation& S, char Symbol) {
  if (Symbol == '1') return S.View.EnemyLeft('9') ? 4 : 0.8;
  if (Symbol == '2') {
    // The last miners carry the offensive.
    int Miners = 0;
    for (const char c : S.View.Cells) Miners += c == '2';
    return Miners >= 3 ? 3 : Miners == 2 ? 5 : 8;
  }
  return BaseValue[std::size_t(KindIndex(Symbol))];
}

double EnemyValue(const TSituation& S, std::size_t Kind) {
  // Taking their last mover only ends the game in a draw.
  if (IsMovable(PieceKinds[Kind].Symbol) && S.EnemyMovable <= 1) return -30;
  if (int(Kind) == MineKind) return S.Offensive ? 1.5 : 0.6;
  return BaseValue[Kind];
}

// What our piece may expect from attacking a piece of this belief.
double AttackValue(const TSituation& S, char Ours, const TBelief& B) {
  const bool Known = *std::ranges::max_element(B) > 0.999;
  double Worth = 0, Sum = 0;
  for (std::size_t k = 0; k < KindCount; ++k)
    if (int(k) != FlagKind) Worth += B[k] * BaseValue[k];
  const double Info = Known ? 0 : 0.25 * std::min(Worth, 10.0);
  for (std::size_t k = 0; k < KindCount; ++k) {
    if (B[k] == 0) continue;
    double v = 0;
    switch (AttackOutcome(static_cast<unsigned char>(Ours), static_cast<unsigned char>(PieceKinds[k].Symbol))) {
      case TOutcome::FlagTaken: v = WinValue; break;
      case TOutcome::AttackerWins: v = EnemyValue(S, k); break;
      case TOutcome::BothRemoved: v = EnemyValue(S, k) - OwnValue(S, Ours); break;
      case TOutcome::AttackerRemoved: v = Info - OwnValue(S, Ours); break;
    }
    Sum += B[k] * v;
  }
  return Sum;
}

// What an enemy piece may cost our piece on Cell if it attacks next turn.
double Threat(const TSituation& S, const TCells& Cells, int Enemy, int Cell, char Ours) {
  bool Reaches = SideBySide(Enemy, Cell);
  for (const int f : AllNeighbours(Enemy)) Reaches = Reaches || (Cells[f] == EmptyCell && SideBySide(f, Cell));
  if (!Reaches) return 0;
  const TBelief& B = S.Beliefs[std::size_t(Enemy)];
  double Loss = 0;
  for (std::size_t k = 0; k < KindCount; ++k) {
    const char Theirs = PieceKinds[k].Symbol;
    if (B[k] == 0 || !IsMovable(Theirs)) continue;
    switch (AttackOutcome(static_cast<unsigned char>(Theirs), static_cast<unsigned char>(Ours))) {
      case TOutcome::AttackerWins: Loss += B[k] * OwnValue(S, Ours); break;
      case TOutcome::BothRemoved: Loss += B[k] * (OwnValue(S, Ours) - BaseValue[k]); break;
      default: Loss -= B[k] * BaseValue[k]; break;
    }
  }
  return std::max(0.0, Loss);
}

double Danger(const TSituation& S, const TCells& Cells, int Cell, char Ours) {
  double Worst = 0;
  for (int e = 0; e < int(BoardSize); ++e)
    if (Cells[e] == EnemyCell && KingSteps(e, Cell) <= 2) Worst = std::max(Worst, Threat(S, Cells, e, Cell, Ours));
  return Worst;
}

// ---- Where to go -------------------------------------------------------

// Steps from each cell to the enemy piece on Target; our own pieces are in
// the way but may make room, other enemy pieces and lakes block.
TDistances DistancesTo(const TView& View, int Target) {
  TDistances D;
  D.fill(FarAway);
  using TItem = std::pair<int, int>;
  std::priority_queue<TItem, std::vector<TItem>, std::greater<>> Open;
  D[std::size_t(Target)] = 0;
  Open.push({0, Target});
  while (!Open.empty()) {
    const auto [Cost, Cell] = Open.top();
    Open.pop();
    if (Cost > D[std::size_t(Cell)]) continue;
    const int Through = Cell != Target && View.IsOwn(Cell) ? 3 : 1;
    for (const int n : AllNeighbours(Cell)) {
      const char Shown = View.Cells[n];
      if (Shown == LakeCell || Shown == EnemyCell) continue;
      if (Cost + Through < D[std::size_t(n)]) D[std::size_t(n)] = Cost + Through, Open.push({Cost + Through, n});
    }
  }
  return D;
}

// Pieces that leave the formation when the offensive begins.
bool Raider(const TSituation& S, char Ours) {
  return S.AllOut || (S.Offensive && (Ours == '2' || Ours == '3' || RankOf(Ours) >= 6));
}

// How much the enemy piece on Target calls for our piece: intruders near
// our flag most, anything at all for raiders.
double Urgency(const TSituation& S, int Target, char Ours) {
  const int Depth = S.OwnDepth(Target);
  double u = 0;
  if (Depth <= 5) u = 1 + 0.25 * (5 - Depth);
  if (S.OwnFlag >= 0 && KingSteps(Target, S.OwnFlag) <= 3) u += 1.5;
  if (Raider(S, Ours)) u = std::max(u, 0.7);
  return u;
}

struct TGoals {
  std::vector<int> Targets;
  std::vector<TDistances> Distances;
};

TGoals GoalsOf(const TSituation& S) {
  TGoals G;
  for (int i = 0; i < int(BoardSize); ++i)
    if (S.IsEnemy(i) && (S.Offensive || S.OwnDepth(i) <= 5)) {
      G.Targets.push_back(i);
      G.Distances.push_back(DistancesTo(S.View, i));
    }
  return G;
}

// Home is the back four rows and one more; beyond it only raiders go.
double Formation(const TSituation& S, int Cell, char Ours) {
  const int Beyond = S.OwnDepth(Cell) - HomeRowCount;
  return Raider(S, Ours) || Beyond <= 0 ? 0 : -1.0 * Beyond;
}

double GoalGain(const TSituation& S, const TGoals& G, int From, int To, char Ours) {
  double Best = 0;
  for (std::size_t g = 0; g < G.Targets.size(); ++g) {
    const int t = G.Targets[g];
    const double Want = std::clamp(AttackValue(S, Ours, S.Beliefs[std::size_t(t)]), 0.0, 20.0) * Urgency(S, t, Ours);
    if (Want <= 0) continue;
    const int Nearer = G.Distances[g][std::size_t(From)] - G.Distances[g][std::size_t(To)];
    Best = std::max(Best, 0.3 * Want * std::clamp(Nearer, -3, 3));
  }
  return Best;
}

double Score(const TSituation& S, const TGoals& G, const TAction& A) {
  const char Ours = S.View.Cells[A.From];
  double Value = 0;
  if (A.Attacks()) {
    Value += AttackValue(S, Ours, S.Beliefs[std::size_t(A.Target)]);
    if (S.OwnFlag >= 0 && KingSteps(A.Target, S.OwnFlag) <= 2) Value += 3;
  }
  if (!A.Moves()) return Value;
  TCells After = S.View.Cells;
  After[std::size_t(A.From)] = EmptyCell;
  After[std::size_t(A.To)] = Ours;
  // He does not strike every piece he could, and a wall that always flinches lets him in.
  Value += 0.6 * (Danger(S, S.View.Cells, A.From, Ours) - Danger(S, After, A.To, Ours));
  Value += Formation(S, A.To, Ours) - Formation(S, A.From, Ours);
  Value += GoalGain(S, G, A.From, A.To, Ours);
  // Walking back and forth wastes an offensive.
  const auto& Steps = S.Memory.Steps;
  if (S.Offensive && !Steps.empty() && Steps.back() == std::pair{A.To, A.From}) Value -= 0.5;
  return Value;
}

TSituation Assess(const TView& View, const TMemory& Memory) {
  TSituation S{View, Memory, View.Side == TSide::Server ? TSide::Client : TSide::Server};
  for (int i = 0; i < int(BoardSize); ++i)
    if (View.Cells[i] == 'V') S.OwnFlag = i;
  Believe(S);
  int Left = 0;
  for (const int n : View.Counters) Left += n;
  const int Turn = int(Memory.Steps.size());
  S.Offensive = 40 - Left >= 13 || Turn >= 120;
  S.AllOut = 40 - Left >= 24 || Turn >= 250;
  return S;
}

}  // namespace

std::vector<int> DefenderSetup(TSide Side, TRng& Rng) { return PlanDefence(Side, Rng); }

std::optional<TAction> DefenderDecide(const TView& View, const TMemory& Memory, TRng& Rng) {
  const std::vector<TAction> Legal = LegalActions(View);
  if (Legal.empty()) return std::nullopt;
  const TSituation S = Assess(View, Memory);
  const TGoals G = GoalsOf(S);
  std::optional<TAction> Best;
  double BestScore = -1e18;
  for (const TAction& A : Legal) {
    const double Value = Score(S, G, A) + 0.05 * Uniform(Rng);
    if (Value > BestScore) BestScore = Value, Best = A;
  }
  return Best;
}

}  // namespace bot::pool
