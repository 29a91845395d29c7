#include "Rules.h"
#include "game/Combat.h"
#include "game/Geometry.h"
#include "game/PieceKinds.h"
#include "game/Texts.h"
#include "game/Unit2.h"
#include "vcl/Forms.h"
#include "vcl/SysUtils.h"

namespace {

struct TEffect {
  bool DefenderLeaves;
  bool AttackerLeaves;
  int TotalDrop;  // a lone attacker's loss is left to the next recount
};

// Indexed by TOutcome.
constexpr TEffect Effects[] = {
    {true, false, 1},   // AttackerWins
    {true, true, 2},    // BothRemoved
    {false, true, 0},   // AttackerRemoved
    {false, false, 0},  // FlagTaken
};

void Clear(TNLabel& Cell, int Index) {
  Board[Index] = EmptyByte;
  Cell.SetCaption("");
}

}  // namespace

void AdjustCounter(unsigned char Symbol, int Delta) {
  const int Kind = KindIndex(Symbol);
  if (Kind < 0) return;
  TLabel* Counter = Counters[Kind];
  Counter->SetCaption(IntToStr(StrToInt(Counter->Caption()) + Delta));
}

void TNLabel::Reveal(unsigned char Defender) {
  SetCaption(std::string(1, char(Defender)));
  // The wait below keeps the loop from painting.
  Repaint();
  Sleep(3000);
  SetCaption(HiddenPiece);
}

void TNLabel::Attack() {
  const int From = CellIndex(SelRow, SelCol);
  const unsigned char Attacker = Board[From];
  const unsigned char Defender = Board[Index()] & ~OpponentBit;
  Reveal(Defender);
  const TOutcome Outcome = AttackOutcome(Attacker, Defender);
  if (Outcome == TOutcome::FlagTaken) {
    SendToOpponent(LossNotice);
    TellEnd(YouWon);
    Application.Terminate();
  }
  const TEffect& Effect = Effects[int(Outcome)];
  if (Effect.DefenderLeaves) {
    Clear(*this, Index());
    AdjustCounter(Defender, -1);
  }
  if (Effect.AttackerLeaves) Clear(*Cells[From], From);
  PieceTotal -= Effect.TotalDrop;
  EndTurn();
}
