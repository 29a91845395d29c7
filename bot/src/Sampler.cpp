#include "Sampler.h"

#include <algorithm>

namespace bot {

namespace {

// How likely a setup keeps its flag, and its minefields, at each depth of its
// home rows, from the back row on; beyond them only moved pieces stand.
constexpr std::array<double, HomeRowCount> FlagAtDepth = {2.0, 1.3, 0.7, 0.35};
constexpr std::array<double, HomeRowCount> MineAtDepth = {1.0, 1.2, 1.0, 0.5};
constexpr double OutsideHome = 0.2;
// Minefields ring a flag; a minefield seen makes its neighbours suspect.
// A ring holds still, so a piece walled in by pieces that never moved is
// suspect too, and one with an open side, where a piece has moved off or
// never stood, much less so.
constexpr double BesideFlag = 4;
constexpr double BesideSeenMine = 3;
constexpr double BesideStill = 2;
constexpr double BesideOpen = 0.2;
// A piece that comes up to our marshal may well be the spy that hunts it,
// above all when it stands beside it; a step and an attack reach the
// marshal from two king's steps away.
constexpr double SpyByMarshal = 12;
constexpr double SpyNearMarshal = 4;
constexpr int SpyReach = 2;

template <class TWeights>
std::size_t DrawIndex(const TWeights& Weights, TRng& Rng) {
  double Total = 0;
  for (const double w : Weights) Total += w;
  double Point = std::uniform_real_distribution<double>(0, Total)(Rng);
  for (std::size_t i = 0; i < Weights.size(); ++i) {
    Point -= Weights[i];
    if (Point < 0 && Weights[i] > 0) return i;
  }
  for (std::size_t i = Weights.size(); i-- > 0;)
    if (Weights[i] > 0) return i;
  return 0;
}

}  // namespace

TSampler::TSampler(const TView& View, const TMemory& Memory) {
  for (int k = 0; k < KindCount; ++k) FPool[k] = View.EnemyLeft(SymbolOf(k));
  int Marshal = -1;
  for (int i = 0; i < int(BoardSize); ++i)
    if (View.Cells[i] == '9') Marshal = i;
  const auto MarshalSteps = [&](int Cell) { return Marshal < 0 ? SpyReach + 1 : KingSteps(Cell, Marshal); };
  for (int i = 0; i < int(BoardSize); ++i) {
    if (View.Cells[i] != EnemyCell) continue;
    const TEnemyNote& Note = Memory.Notes[i];
    if (Note.Kind) {
      FKnown[i] = Note.Kind;
      FPool[KindOf(Note.Kind)] = std::max(0, FPool[KindOf(Note.Kind)] - 1);
    } else if (Note.Moved) {
      FMovers.push_back({i, Note.MinRank, MarshalSteps(i)});
    } else {
      FStill.push_back(i);
    }
  }
  // Each mover is drawn from the kinds still left, so the ones whose draw is
  // weighted go first: the strongest bound, then a suspected spy, wherever
  // the cells lie.
  std::ranges::stable_sort(FMovers, [](const TMover& A, const TMover& B) {
    if (A.MinRank != B.MinRank) return A.MinRank > B.MinRank;
    return std::min(A.MarshalSteps, SpyReach + 1) < std::min(B.MarshalSteps, SpyReach + 1);
  });
  for (const int Cell : FStill) {
    const int Depth = BoardRows - 1 - DepthOf(View.Side, RowOf(Cell));
    const bool Home = Depth < HomeRowCount;
    double Flag = Home ? FlagAtDepth[Depth] : OutsideHome;
    std::vector<int> Beside;
    for (const int n : SideNeighbours(Cell))
      if (const auto At = std::ranges::find(FStill, n); At != FStill.end()) {
        Beside.push_back(int(At - FStill.begin()));
        Flag *= BesideStill;
      } else if (FKnown[n] == 'M') {
        Flag *= BesideSeenMine;
      } else if (View.Cells[n] != LakeCell) {
        Flag *= BesideOpen;
      }
    FFlagWeight.push_back(Flag);
    FMineWeight.push_back(Home ? MineAtDepth[Depth] : OutsideHome);
    FBeside.push_back(std::move(Beside));
  }
}

// A kind that moves, at least its bound, in proportion to how many are left;
// when what we know contradicts the counters, the bound alone.
char TSampler::DrawMover(const TMover& Mover, std::array<int, KindCount>& Pool, TRng& Rng) const {
  std::array<double, KindCount> Weights{};
  for (int k = 0; k < KindCount; ++k)
    if (IsMovable(SymbolOf(k)) && SymbolOf(k) >= Mover.MinRank) Weights[k] = Pool[k];
  if (Mover.MarshalSteps <= SpyReach) Weights[KindOf('1')] *= Mover.MarshalSteps <= 1 ? SpyByMarshal : SpyNearMarshal;
  if (std::ranges::all_of(Weights, [](double w) { return w <= 0; })) return Mover.MinRank ? Mover.MinRank : '4';
  const int Kind = int(DrawIndex(Weights, Rng));
  --Pool[Kind];
  return SymbolOf(Kind);
}

TKinds TSampler::Draw(TRng& Rng) const {
  TKinds Kinds = FKnown;
  std::array<int, KindCount> Pool = FPool;
  for (const TMover& Mover : FMovers) Kinds[Mover.Cell] = DrawMover(Mover, Pool, Rng);
  std::vector<char> Still(FStill.size(), 0);
  std::vector<double> Weights;
  const auto Place = [&](char Symbol, const std::vector<double>& Prior, int Near) {
    Weights.assign(Prior.begin(), Prior.end());
    for (std::size_t i = 0; i < Still.size(); ++i)
      if (Still[i]) Weights[i] = 0;
    if (Near >= 0)
      for (const int b : FBeside[std::size_t(Near)]) Weights[std::size_t(b)] *= BesideFlag;
    if (std::ranges::all_of(Weights, [](double w) { return w <= 0; })) return -1;
    const std::size_t At = DrawIndex(Weights, Rng);
    Still[At] = Symbol;
    --Pool[KindOf(Symbol)];
    return int(At);
  };
  int Flag = -1;
  if (Pool[KindOf('V')] > 0) Flag = Place('V', FFlagWeight, -1);
  while (Pool[KindOf('M')] > 0 && Place('M', FMineWeight, Flag) >= 0) {
  }
  std::vector<char> Rest;
  for (int k = 0; k < KindCount; ++k) Rest.insert(Rest.end(), std::size_t(std::max(0, Pool[k])), SymbolOf(k));
  std::ranges::shuffle(Rest, Rng);
  for (std::size_t i = 0; i < Still.size(); ++i) {
    if (!Still[i]) {
      Still[i] = Rest.empty() ? '4' : Rest.back();
      if (!Rest.empty()) Rest.pop_back();
    }
    Kinds[FStill[i]] = Still[i];
  }
  return Kinds;
}

}  // namespace bot
