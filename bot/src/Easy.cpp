// The easy level: the normal player's judgement, but it forgets what it saw,
// leaves its pieces where they may be taken and wavers between actions of
// nearly the same worth. It still stops a hidden piece at its flag, and
// minds its last few pieces that can move.
#include "Smart.h"

namespace bot {

namespace {

// How much a beginner's judgement wavers, in piece worth.
constexpr double Waver = 1.5;
// With this few pieces that can move, carelessness would soon end the game
// as a draw: even a beginner holds on to them.
constexpr int Careful = 8;

bool EnemyAround(const TView& View, int Cell) {
  for (const int n : AllNeighbours(Cell))
    if (View.Cells[n] == EnemyCell) return true;
  return false;
}

// Could an "x" attack our flag next turn, from beside it or after one step?
bool FlagInReach(const TView& View) {
  for (int Flag = 0; Flag < int(BoardSize); ++Flag) {
    if (View.Cells[Flag] != 'V') continue;
    for (const int n : SideNeighbours(Flag))
      if (View.Cells[n] == EnemyCell || (View.IsFree(n) && EnemyAround(View, n))) return true;
  }
  return false;
}

}  // namespace

std::optional<TAction> DecideEasy(const TView& View, const TMemory& Memory, TRng& Rng) {
  if (FlagInReach(View) || FreeMovers(View) <= Careful) return DecideNormal(View, Memory, Rng);
  return Judge(View, Memory, Rng, true, Waver);
}

}  // namespace bot
