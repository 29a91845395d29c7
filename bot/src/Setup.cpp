#include <algorithm>
#include <array>
#include <cstdlib>
#include <map>
#include <random>

#include "bot/Strategy.h"
#include "game/Geometry.h"
#include "game/Unit2.h"

namespace bot {

namespace {

// Where each kind likes to stand, from the back row (depth 0) to the front.
// Scouts come last and fill what is left.
struct TPreference {
  char Kind;
  std::array<double, HomeRowCount> Weight;
};
constexpr TPreference Preferences[] = {
    {'9', {0.1, 0.6, 1.6, 1.2}}, {'8', {0.1, 0.6, 1.6, 1.2}}, {'1', {0.3, 1.2, 1.5, 0.2}},
    {'7', {0.2, 0.7, 1.3, 1.3}}, {'6', {0.3, 0.9, 1.2, 1.2}}, {'5', {0.4, 1.0, 1.0, 1.3}},
    {'4', {0.5, 1.0, 1.0, 1.3}}, {'2', {1.6, 1.2, 0.6, 0.3}}, {'3', {1.0, 1.0, 1.0, 1.0}},
};

using TGrid = std::array<std::array<char, BoardCols>, HomeRowCount>;  // [depth][column], 0 while free

bool Free(const TGrid& Grid, int d, int c) {
  return d >= 0 && d < HomeRowCount && c >= 0 && c < BoardCols && !Grid[d][c];
}

// A free cell drawn with the weights of its depth.
std::pair<int, int> DrawCell(const TGrid& Grid, const std::array<double, HomeRowCount>& Weight, TRng& Rng) {
  std::vector<std::pair<int, int>> Cells;
  std::vector<double> Weights;
  for (int d = 0; d < HomeRowCount; ++d)
    for (int c = 0; c < BoardCols; ++c)
      if (!Grid[d][c]) {
        Cells.emplace_back(d, c);
        Weights.push_back(Weight[d]);
      }
  std::discrete_distribution<std::size_t> Pick(Weights.begin(), Weights.end());
  return Cells[Pick(Rng)];
}

// Minefields on the free side neighbours of (d, c), while any are left.
int Guard(TGrid& Grid, int d, int c, int Mines) {
  for (const TStep Step : SideSteps)
    if (Mines > 0 && Free(Grid, d + Step.Rows, c + Step.Cols)) {
      Grid[d + Step.Rows][c + Step.Cols] = 'M';
      --Mines;
    }
  return Mines;
}

// Does any piece stand behind minefields and the flag, with no steps out
// to the front row? It would never move.
bool Shut(const TGrid& Grid) {
  const auto Wall = [&](int d, int c) { return Grid[d][c] == 'M' || Grid[d][c] == 'V'; };
  std::array<std::array<bool, BoardCols>, HomeRowCount> Out{};
  std::vector<std::pair<int, int>> Open;
  for (int c = 0; c < BoardCols; ++c)
    if (!Wall(HomeRowCount - 1, c)) {
      Out[HomeRowCount - 1][c] = true;
      Open.emplace_back(HomeRowCount - 1, c);
    }
  while (!Open.empty()) {
    const auto [d, c] = Open.back();
    Open.pop_back();
    for (const TStep Step : NeighbourSteps) {
      const int nd = d + Step.Rows, nc = c + Step.Cols;
      if (nd < 0 || nd >= HomeRowCount || nc < 0 || nc >= BoardCols || Out[nd][nc] || Wall(nd, nc)) continue;
      Out[nd][nc] = true;
      Open.emplace_back(nd, nc);
    }
  }
  for (int d = 0; d < HomeRowCount; ++d)
    for (int c = 0; c < BoardCols; ++c)
      if (!Out[d][c] && !Wall(d, c)) return true;
  return false;
}

// A beginner (Guarded false) hides the flag at the back but spreads the
// minefields without a ring round it.
TGrid SmartLayout(TRng& Rng, bool Guarded, bool Decoyed) {
  TGrid Grid{};
  // The flag mostly in the back row, in any column, behind a ring of minefields.
  const int FlagDepth = std::uniform_real_distribution<>(0, 1)(Rng) < 0.8 ? 0 : 1;
  const int FlagCol = std::uniform_int_distribution<>(0, BoardCols - 1)(Rng);
  Grid[FlagDepth][FlagCol] = 'V';
  int Mines = int(std::ranges::count(SetupOrder, 'M'));
  if (Guarded) Mines = Guard(Grid, FlagDepth, FlagCol, Mines);
  // Sometimes a second ring round some other piece, to look like a flag.
  if (Guarded && (Decoyed || std::uniform_real_distribution<>(0, 1)(Rng) < 0.6)) {
    std::vector<int> Far;
    for (int c = 0; c < BoardCols; ++c)
      if (std::abs(c - FlagCol) >= 3 && Free(Grid, 0, c)) Far.push_back(c);
    if (!Far.empty()) {
      const int Decoy = Far[std::uniform_int_distribution<std::size_t>(0, Far.size() - 1)(Rng)];
      Mines = Guard(Grid, 0, Decoy, Mines);
    }
  }
  // The rest block lanes in the middle rows; the front row keeps its freedom.
  for (; Mines > 0; --Mines) {
    const auto [d, c] = DrawCell(Grid, {0.6, 1.2, 1.0, 0.15}, Rng);
    Grid[d][c] = 'M';
  }
  for (const TPreference& Preference : Preferences) {
    const int Count = std::count(SetupOrder.begin(), SetupOrder.end(), Preference.Kind);
    for (int i = 0; i < Count; ++i) {
      const auto [d, c] = DrawCell(Grid, Preference.Weight, Rng);
      Grid[d][c] = Preference.Kind;
    }
  }
  return Grid;
}

TGrid RandomLayout(TRng& Rng) {
  std::string Kinds = SetupOrder;
  std::shuffle(Kinds.begin(), Kinds.end(), Rng);
  TGrid Grid{};
  for (int i = 0; i < int(Kinds.size()); ++i) Grid[i / BoardCols][i % BoardCols] = Kinds[i];
  return Grid;
}

}  // namespace

std::vector<int> PlanSetup(TLevel Level, TSide Side, TRng& Rng) {
  const bool Baseline = Level == TLevel::Random || Level == TLevel::Greedy;
  const auto Layout = [&] {
    return Baseline ? RandomLayout(Rng) : SmartLayout(Rng, Level != TLevel::Easy, Level == TLevel::Hard);
  };
  TGrid Grid = Layout();
  while (!Baseline && Shut(Grid)) Grid = Layout();
  std::map<char, std::vector<int>> CellsOf;
  for (int d = 0; d < HomeRowCount; ++d)
    for (int c = 0; c < BoardCols; ++c) CellsOf[Grid[d][c]].push_back(CellIndex(RowAtDepth(Side, d), c));
  std::vector<int> Clicks;
  for (const char Symbol : SetupOrder) {
    std::vector<int>& Cells = CellsOf[Symbol];
    Clicks.push_back(Cells.back());
    Cells.pop_back();
  }
  return Clicks;
}

}  // namespace bot
