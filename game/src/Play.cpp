#include <algorithm>
#include <cstdlib>

#include "Rules.h"
#include "game/Geometry.h"
#include "game/PieceKinds.h"
#include "game/Texts.h"
#include "game/Unit2.h"

namespace {

TNLabel* SelectedCell() { return Cells[CellIndex(SelRow, SelCol)]; }

void HandOverTurn() {
  if (Role() == TRole::None) return;
  SendToOpponent(BoardText());
  StatusLine->SetCaption(OpponentsTurn);
}

}  // namespace

void EndTurn() {
  SelectedCell()->SetColor(clOlive);
  MyTurn = false;
  MoveMade = false;
  SelRow = -1;
  HandOverTurn();
}

void Deselect() {
  if (MoveMade) {
    MyTurn = false;
    MoveMade = false;
    HandOverTurn();
  }
  SelectedCell()->SetColor(clOlive);
  SendToOpponent(DeselectionMessage);
  SelRow = -1;
}

void TNLabel::PlayClick() {
  if (!MyTurn) return;
  if (SelRow == -1) {
    Select();
    return;
  }
  const int dr = std::abs(FRow - SelRow);
  const int dc = std::abs(FCol - SelCol);
  const bool Land = Color() == clOlive;
  if (Land && Caption() == HiddenPiece && dr + dc == 1)
    Attack();
  else if (Land && Caption().empty() && dr + dc >= 1 && ((dr <= 1 && dc <= 1) || KontrolaPruzk()))
    Move();
  else
    Deselect();
}

void TNLabel::Select() {
  const std::string& Text = Caption();
  if (Text.empty() || Text == HiddenPiece || Text == "V" || Text == "M") return;
  SelRow = FRow;
  SelCol = FCol;
  SetColor(clBlue);
  SendToOpponent(SelectionMessage(FRow, FCol));
}

void TNLabel::Move() {
  // After a move next to an "x" a second move target only ends the turn.
  if (MoveMade) {
    EndTurn();
    return;
  }
  TNLabel* From = SelectedCell();
  Board[Index()] = Board[From->Index()];
  SetCaption(From->Caption());
  Board[From->Index()] = EmptyByte;
  From->SetCaption("");
  From->SetColor(clOlive);
  SetColor(clBlue);
  SelRow = FRow;
  SelCol = FCol;
  if (soused()) {
    MoveMade = true;
    return;
  }
  EndTurn();
}

bool TNLabel::KontrolaPruzk() const {
  if (SelectedCell()->Caption() != "3") return false;
  if (MoveMade) return false;
  const auto PathClear = [](int From, int To, auto IndexAt) {
    for (int Step = std::min(From, To) + 1; Step < std::max(From, To); ++Step)
      if (Board[IndexAt(Step)] != EmptyByte) return false;
    return true;
  };
  if (FRow == SelRow) return PathClear(SelCol, FCol, [this](int c) { return CellIndex(FRow, c); });
  if (FCol == SelCol) return PathClear(SelRow, FRow, [this](int r) { return CellIndex(r, FCol); });
  return false;
}

bool TNLabel::soused() {
  for (const int Cell : SideNeighbours(CellIndex(SelRow, SelCol)))
    if (Cells[Cell]->Caption() == HiddenPiece) return true;
  return false;
}
