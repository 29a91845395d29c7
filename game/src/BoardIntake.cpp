#include "Rules.h"
#include "game/PieceKinds.h"
#include "game/Unit2.h"
#include "vcl/Dialogs.h"
#include "vcl/Forms.h"

namespace {

struct TStep {
  int dr;
  int dc;
};

// Left, right, up, down, up-left, down-left, up-right, down-right.
constexpr TStep Neighbours[] = {{0, -1}, {0, 1}, {-1, 0}, {1, 0}, {-1, -1}, {1, -1}, {-1, 1}, {1, 1}};

unsigned char ByteAt(std::string_view Text, int i) { return static_cast<unsigned char>(Text[i]); }

// In the sender's image the receiver's pieces carry the opponent bit, so a
// byte below 0x7F (a blank, a lake, an enemy piece) counts as room to move.
bool HasFreeNeighbour(std::string_view Text, int i) {
  const int Row = i / BoardCols;
  const int Col = i % BoardCols;
  for (const TStep Step : Neighbours) {
    const int r = Row + Step.dr;
    const int c = Col + Step.dc;
    if (r >= 0 && r < BoardRows && c >= 0 && c < BoardCols && ByteAt(Text, r * BoardCols + c) < 0x7F) return true;
  }
  return false;
}

bool MayMove(unsigned char Received) {
  return Received >= OpponentBit && Received != ('M' | OpponentBit) && Received != ('V' | OpponentBit);
}

void Recount() {
  for (TLabel* Counter : Counters) Counter->SetCaption("0");
  for (const unsigned char Byte : Board) AdjustCounter(Byte ^ OpponentBit, 1);
}

}  // namespace

void TNLabel::Nastavit(std::string_view Text) {
  if (Text.size() < BoardSize) return;
  PieceTotal = 80;
  for (int i = 0; i < int(BoardSize); ++i) {
    const unsigned char Received = ByteAt(Text, i);
    // The receiver's own pieces stay as its setup left them.
    if (Received == EmptyByte || Received >= OpponentBit) continue;
    Cells[i]->SetCaption("x");
    Board[i] = Received | OpponentBit;
  }
}

void TNLabel::Prepsat(std::string_view Text) {
  if (Text.size() < BoardSize) return;
  bool MovableFound = false;
  int Count = 0;
  for (int i = 0; i < int(BoardSize); ++i) {
    const unsigned char Received = ByteAt(Text, i);
    if (!MovableFound && MayMove(Received)) MovableFound = HasFreeNeighbour(Text, i);
    if (Received == EmptyByte) {
      Cells[i]->SetCaption("");
      Board[i] = EmptyByte;
      continue;
    }
    Board[i] = Received ^ OpponentBit;
    ++Count;
    if (Received < OpponentBit)
      Cells[i]->SetCaption("x");
    else  // a flagged blank from an odd peer leaves the cell as empty as its byte says
      Cells[i]->SetCaption(Board[i] == EmptyByte ? std::string() : std::string(1, char(Board[i])));
  }
  if (!MovableFound) {
    ShowMessage("Remiza, nemuzes se pohybovat");
    SendToOpponent(DrawNotice);
    Application.Terminate();
  }
  if (Count == PieceTotal) return;
  PieceTotal = Count;
  Recount();
}
