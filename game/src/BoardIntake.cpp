#include <array>
#include <string>
#include <string_view>

#include "Rules.h"
#include "game/Geometry.h"
#include "game/PieceKinds.h"
#include "game/Texts.h"
#include "game/Unit2.h"
#include "vcl/Forms.h"
#include "vcl/SysUtils.h"

namespace {

unsigned char ByteAt(std::string_view Text, int i) { return static_cast<unsigned char>(Text[i]); }

// In the sender's image the receiver's pieces carry the opponent bit, so a
// byte below 0x7F (a blank, a lake, an enemy piece) counts as room to move.
bool HasFreeNeighbour(std::string_view Text, int i) {
  for (const int Cell : AllNeighbours(i))
    if (ByteAt(Text, Cell) < 0x7F) return true;
  return false;
}

bool MayMove(unsigned char Received) {
  return Received >= OpponentBit && Received != ('M' | OpponentBit) && Received != ('V' | OpponentBit);
}

// Most cells of a board show what they showed before: compared here, a
// caption that stays costs no string. Every caption written here has at
// most one character.
void Show(TNLabel& Cell, std::string_view Text) {
  const std::string& Now = Cell.Caption();
  if (Now.size() == Text.size() && (Text.empty() || Now[0] == Text[0])) return;
  Cell.SetCaption(std::string(Text));
}

// Counted first, each counter written once: a caption that changes costs a
// text layout, and counting up through the captions made dozens of them.
void Recount() {
  std::array<int, PieceKinds.size()> Left{};
  for (const unsigned char Byte : Board)
    if (const int Kind = KindIndex(Byte ^ OpponentBit); Kind >= 0) ++Left[std::size_t(Kind)];
  for (std::size_t k = 0; k < Counters.size(); ++k) Counters[k]->SetCaption(IntToStr(Left[k]));
}

}  // namespace

void TNLabel::Nastavit(std::string_view Text) {
  if (Text.size() < BoardSize) return;
  PieceTotal = 80;
  for (int i = 0; i < int(BoardSize); ++i) {
    const unsigned char Received = ByteAt(Text, i);
    // The receiver's own pieces stay as its setup left them.
    if (Received == EmptyByte || Received >= OpponentBit) continue;
    Cells[i]->SetCaption(HiddenPiece);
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
      Show(*Cells[i], "");
      Board[i] = EmptyByte;
      continue;
    }
    Board[i] = Received ^ OpponentBit;
    ++Count;
    if (Received < OpponentBit) {
      Show(*Cells[i], HiddenPiece);
    } else {  // a flagged blank from an odd peer leaves the cell as empty as its byte says
      const char Own = char(Board[i]);
      Show(*Cells[i], Board[i] == EmptyByte ? std::string_view() : std::string_view(&Own, 1));
    }
  }
  if (!MovableFound) {
    TellEnd(YouAreStuck);
    SendToOpponent(DrawNotice);
    Application.Terminate();
  }
  if (Count == PieceTotal) return;
  PieceTotal = Count;
  Recount();
}
