#include "game/Geometry.h"
#include "game/Unit2.h"

TNLabel::TNLabel(int ARow, int ACol, TComponent* AOwner) : TLabel(AOwner), FRow(ARow), FCol(ACol) {
  SetColor(IsLake(FRow, FCol) ? clMaroon : clOlive);
  SetAlignment(taCenter);
  SetLayout(tlCenter);
  OnClick = [this](TObject* Sender) { FFOnClick(Sender); };
  SetTop(FRow * 31 + 10);
  SetLeft(FCol * 31 + 10);
  SetAutoSize(false);
  SetWidth(30);
  SetHeight(30);
}

void TNLabel::FFOnClick(TObject*) {
  if (PlacedCount < 40)
    SetupClick();
  else
    PlayClick();
}
