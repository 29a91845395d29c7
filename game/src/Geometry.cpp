#include "game/Geometry.h"

#include <algorithm>
#include <cstdlib>

bool IsLake(int Row, int Col) { return Row >= 4 && Row <= 7 && (Col == 2 || Col == 3 || Col == 6 || Col == 7); }

int DepthOf(TSide Side, int Row) { return Side == TSide::Server ? BoardRows - 1 - Row : Row; }

// Counting rows from either end is its own inverse.
int RowAtDepth(TSide Side, int Depth) { return DepthOf(Side, Depth); }

bool IsHomeRow(TSide Side, int Row) { return DepthOf(Side, Row) < HomeRowCount; }

TNeighbours::TNeighbours(int Cell, std::span<const TStep> Steps) {
  for (const TStep Step : Steps) {
    const int Row = RowOf(Cell) + Step.Rows;
    const int Col = ColOf(Cell) + Step.Cols;
    if (OnBoard(Row, Col)) FCells[FCount++] = CellIndex(Row, Col);
  }
}

bool SideBySide(int A, int B) { return std::abs(RowOf(A) - RowOf(B)) + std::abs(ColOf(A) - ColOf(B)) == 1; }

int KingSteps(int A, int B) { return std::max(std::abs(RowOf(A) - RowOf(B)), std::abs(ColOf(A) - ColOf(B))); }
