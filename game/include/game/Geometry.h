#pragma once
// Where a cell lies, which cells touch it, the lakes and each side's home
// rows: facts of the board that the rules and the computer opponent both
// reason with.
#include <array>
#include <span>

#include "protocol/Messages.h"

constexpr int CellIndex(int Row, int Col) { return Row * BoardCols + Col; }
constexpr int RowOf(int Cell) { return Cell / BoardCols; }
constexpr int ColOf(int Cell) { return Cell % BoardCols; }
constexpr bool OnBoard(int Row, int Col) { return Row >= 0 && Row < BoardRows && Col >= 0 && Col < BoardCols; }

bool IsLake(int Row, int Col);

// The server's pieces start on the last rows, the client's on the first.
enum class TSide { Server, Client };
inline constexpr int HomeRowCount = 4;

// How far a row lies from the side's back row: 0 there, BoardRows - 1 at the opponent's.
int DepthOf(TSide Side, int Row);
int RowAtDepth(TSide Side, int Depth);
bool IsHomeRow(TSide Side, int Row);

struct TStep {
  int Rows;
  int Cols;
};

// The cells that share a side come first, the corners after them: the
// computer opponent lists its moves in this order.
inline constexpr std::array<TStep, 8> NeighbourSteps = {
    {{-1, 0}, {1, 0}, {0, -1}, {0, 1}, {-1, -1}, {-1, 1}, {1, -1}, {1, 1}}};
inline constexpr std::span<const TStep> SideSteps = std::span(NeighbourSteps).first<4>();

// The cells of the board that the steps lead to from one cell, kept in the
// object rather than on the heap: the rules ask for them cell by cell while
// a board comes in.
class TNeighbours {
public:
  TNeighbours(int Cell, std::span<const TStep> Steps);
  const int* begin() const { return FCells.data(); }
  const int* end() const { return FCells.data() + FCount; }

private:
  std::array<int, NeighbourSteps.size()> FCells{};
  int FCount = 0;
};

inline TNeighbours SideNeighbours(int Cell) { return {Cell, SideSteps}; }
inline TNeighbours AllNeighbours(int Cell) { return {Cell, NeighbourSteps}; }
bool SideBySide(int A, int B);
// Single steps a piece needs from A to B over an empty board, diagonals included.
int KingSteps(int A, int B);
