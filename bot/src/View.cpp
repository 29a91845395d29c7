#include "bot/View.h"

#include <cstdlib>

#include "game/PieceKinds.h"
#include "game/Unit2.h"

namespace bot {

int TView::EnemyLeft(char Symbol) const {
  const auto Index = LegendOrder.find(Symbol);
  return Index == std::string_view::npos ? 0 : Counters[Index];
}

bool TView::IsOwn(int Cell) const {
  const char c = Cells[Cell];
  return c != EmptyCell && c != LakeCell && c != EnemyCell;
}

bool TView::IsOwnMovable(int Cell) const { return Cells[Cell] >= '1' && Cells[Cell] <= '9'; }

TView BlankView(TSide Side) {
  TView View;
  View.Side = Side;
  for (int i = 0; i < CellCount; ++i) View.Cells[i] = IsLake(RowOf(i), ColOf(i)) ? LakeCell : EmptyCell;
  for (std::size_t k = 0; k < LegendOrder.size(); ++k) View.Counters[k] = PieceKinds[k].Count;
  return View;
}

int HomeRow(TSide Side, int Depth) { return Side == TSide::Server ? Rows - 1 - Depth : Depth; }

int Forward(TSide Side) { return Side == TSide::Server ? -1 : 1; }

int Advance(TSide Side, int Cell) { return Side == TSide::Server ? Rows - 1 - RowOf(Cell) : RowOf(Cell); }

TView ReadView(TSide Side) {
  TView View;
  View.Side = Side;
  for (int i = 0; i < CellCount; ++i) {
    const TNLabel* Cell = Cells[i];
    const std::string& Text = Cell->Caption();
    if (Cell->Color() == clMaroon)
      View.Cells[i] = LakeCell;
    else
      View.Cells[i] = Text.empty() ? EmptyCell : Text[0];
    View.Blue[i] = Cell->Color() == clBlue;
  }
  for (std::size_t k = 0; k < Counters.size(); ++k) {
    const std::string& Text = Counters[k]->Caption();
    View.Counters[k] = Text.empty() ? 0 : std::atoi(Text.c_str());
  }
  View.Status = StatusLine->Caption();
  return View;
}

}  // namespace bot
