// The board's geometry as the rules and the computer opponent share it:
// which cells touch, in which order, and where each side sets up.
#include "game/Geometry.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <vector>

namespace {

std::vector<int> Listed(const TNeighbours& Neighbours) { return {Neighbours.begin(), Neighbours.end()}; }

// The cells at most a row and a column away, the cell itself not; with Sides
// only those across a side.
std::set<int> Around(int Cell, bool Sides) {
  std::set<int> Result;
  for (int Other = 0; Other < int(BoardSize); ++Other) {
    const int dr = std::abs(RowOf(Other) - RowOf(Cell));
    const int dc = std::abs(ColOf(Other) - ColOf(Cell));
    if (Other != Cell && dr <= 1 && dc <= 1 && (!Sides || dr + dc == 1)) Result.insert(Other);
  }
  return Result;
}

TEST(Geometry, NeighboursAreTheCellsAroundOnTheBoardAndNoneTwice) {
  for (int Cell = 0; Cell < int(BoardSize); ++Cell) {
    const std::vector<int> Sides = Listed(SideNeighbours(Cell));
    const std::vector<int> All = Listed(AllNeighbours(Cell));
    EXPECT_EQ(std::set<int>(Sides.begin(), Sides.end()), Around(Cell, true)) << Cell;
    EXPECT_EQ(std::set<int>(All.begin(), All.end()), Around(Cell, false)) << Cell;
    EXPECT_EQ(All.size(), Around(Cell, false).size()) << Cell;
    for (const int Other : Sides) EXPECT_TRUE(SideBySide(Cell, Other)) << Cell << " " << Other;
  }
  EXPECT_EQ(Listed(AllNeighbours(CellIndex(0, 0))).size(), 3u);
  EXPECT_EQ(Listed(AllNeighbours(CellIndex(BoardRows - 1, 5))).size(), 5u);
}

TEST(Geometry, CellsAcrossASideComeBeforeTheCorners) {
  // The computer opponent lists its moves in this order.
  const int Cell = CellIndex(5, 5);
  const std::vector<int> All = Listed(AllNeighbours(Cell));
  ASSERT_EQ(All.size(), 8u);
  EXPECT_EQ(std::vector<int>(All.begin(), All.begin() + 4), Listed(SideNeighbours(Cell)));
  EXPECT_EQ(All, (std::vector<int>{CellIndex(4, 5), CellIndex(6, 5), CellIndex(5, 4), CellIndex(5, 6), CellIndex(4, 4),
                                   CellIndex(4, 6), CellIndex(6, 4), CellIndex(6, 6)}));
}

TEST(Geometry, EachSideSetsUpOnItsOwnFourRows) {
  for (int Row = 0; Row < BoardRows; ++Row) {
    EXPECT_EQ(IsHomeRow(TSide::Server, Row), Row >= 8) << Row;
    EXPECT_EQ(IsHomeRow(TSide::Client, Row), Row <= 3) << Row;
    for (const TSide Side : {TSide::Server, TSide::Client}) EXPECT_EQ(RowAtDepth(Side, DepthOf(Side, Row)), Row);
  }
  EXPECT_EQ(RowAtDepth(TSide::Server, 0), BoardRows - 1);
  EXPECT_EQ(RowAtDepth(TSide::Client, 0), 0);
  EXPECT_EQ(DepthOf(TSide::Server, 8), HomeRowCount - 1);
}

}  // namespace
