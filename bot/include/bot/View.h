#pragma once
// What the bot's window shows a person, and nothing more: the cells' texts and
// colours, the opponent counters and the status line.
#include <array>
#include <string>
#include <string_view>

namespace bot {

inline constexpr int Rows = 12;
inline constexpr int Cols = 10;
inline constexpr int CellCount = Rows * Cols;

// How a cell reads to a person; own pieces read as their symbol.
inline constexpr char EmptyCell = ' ';
inline constexpr char LakeCell = '#';
inline constexpr char EnemyCell = 'x';

enum class TSide { Server, Client };

// Kinds in the order of the legend and of the counters.
inline constexpr std::string_view LegendOrder = "987654321MV";

struct TView {
  TSide Side = TSide::Server;
  std::array<char, CellCount> Cells{};
  // Blue: a selected piece, ours or (shown to us) the opponent's.
  std::array<bool, CellCount> Blue{};
  // Opponent pieces left, legend order.
  std::array<int, 11> Counters{};
  std::string Status;

  // Opponent pieces of this kind left, by its counter.
  int EnemyLeft(char Symbol) const;
  bool IsOwn(int Cell) const;
  bool IsOwnMovable(int Cell) const;
  // An empty land cell that a piece may step on.
  bool IsFree(int Cell) const { return Cells[Cell] == EmptyCell && !Blue[Cell]; }
  // A hidden enemy piece that may be attacked.
  bool IsTarget(int Cell) const { return Cells[Cell] == EnemyCell && !Blue[Cell]; }
};

// An empty view of a fresh board: land, lakes, full counters.
TView BlankView(TSide Side);

inline int RowOf(int Cell) { return Cell / Cols; }
inline int ColOf(int Cell) { return Cell % Cols; }
inline int CellAt(int Row, int Col) { return Row * Cols + Col; }
inline bool OnBoard(int Row, int Col) { return Row >= 0 && Row < Rows && Col >= 0 && Col < Cols; }

// Rows run from our back row (depth 0) to our front row (depth 3).
int HomeRow(TSide Side, int Depth);
// +1 when our pieces advance to higher rows, -1 otherwise.
int Forward(TSide Side);
// How far a cell lies from our back row, 0 to 11.
int Advance(TSide Side, int Cell);

// Reads what the running game's window shows.
TView ReadView(TSide Side);

}  // namespace bot
