#include "bot/View.h"

#include <cstdlib>

#include "game/Unit2.h"

namespace bot {

int TView::EnemyLeft(char Symbol) const {
  const int Kind = KindIndex(static_cast<unsigned char>(Symbol));
  return Kind < 0 ? 0 : Counters[std::size_t(Kind)];
}

bool TView::IsOwn(int Cell) const {
  const char c = Cells[Cell];
  return c != EmptyCell && c != LakeCell && c != EnemyCell;
}

bool TView::IsOwnMovable(int Cell) const { return IsMovable(Cells[Cell]); }

TView BlankView(TSide Side) {
  TView View;
  View.Side = Side;
  for (int i = 0; i < int(BoardSize); ++i) View.Cells[i] = IsLake(RowOf(i), ColOf(i)) ? LakeCell : EmptyCell;
  for (std::size_t k = 0; k < PieceKinds.size(); ++k) View.Counters[k] = PieceKinds[k].Count;
  return View;
}

TView ReadView(TSide Side) {
  TView View;
  View.Side = Side;
  for (int i = 0; i < int(BoardSize); ++i) {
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
