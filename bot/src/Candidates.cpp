#include <algorithm>

#include "Smart.h"
#include "game/Combat.h"

namespace bot {

namespace {

// Could a piece that has never moved still be one that may move? Not when
// the pieces seen moving account for every one the counters leave.
bool StillMayMove(const TView& View, const TMemory& Memory) {
  int Movers = EnemyMovers(View);
  for (int i = 0; i < int(BoardSize); ++i)
    if (View.Cells[i] == EnemyCell &&
        (IsMovable(Memory.Notes[i].Kind) || (!Memory.Notes[i].Kind && Memory.Notes[i].Moved)))
      --Movers;
  return Movers > 0;
}

// Can our piece fall when it attacks the "x" on Target? Only kinds that fit
// what we know of it count.
bool MayFall(char Ours, int Target, const TView& View, const TMemory& Memory) {
  const TEnemyNote& Note = Memory.Notes[Target];
  const bool Still = !Note.Kind && !Note.Moved;
  for (const TPieceKind& Kind : PieceKinds) {
    const char Theirs = Kind.Symbol;
    if (Note.Kind ? Theirs != Note.Kind : View.EnemyLeft(Theirs) == 0) continue;
    if (!Note.Kind && Note.Moved && !IsMovable(Theirs)) continue;
    if (Still && IsMovable(Theirs) && !StillMayMove(View, Memory)) continue;
    if (!Note.Kind && Note.MinRank && Theirs < Note.MinRank) continue;
    const TOutcome Outcome = AttackOutcome(static_cast<unsigned char>(Ours), static_cast<unsigned char>(Theirs));
    if (Outcome == TOutcome::AttackerRemoved || Outcome == TOutcome::BothRemoved) return true;
  }
  return false;
}

// Keeps only what passes, unless nothing would.
template <class TTest>
void KeepIfAny(std::vector<TAction>& Actions, TTest Passes) {
  std::vector<TAction> Kept;
  std::ranges::copy_if(Actions, std::back_inserter(Kept), Passes);
  if (!Kept.empty()) Actions = std::move(Kept);
}

}  // namespace

int EnemyMovers(const TView& View) {
  int Movers = 0;
  for (const TPieceKind& Kind : PieceKinds) Movers += IsMovable(Kind.Symbol) ? View.EnemyLeft(Kind.Symbol) : 0;
  return Movers;
}

int FreeMovers(const TView& View) {
  int Count = 0;
  for (int Cell = 0; Cell < int(BoardSize); ++Cell)
    if (View.IsOwnMovable(Cell) && std::ranges::any_of(AllNeighbours(Cell), [&](int n) { return !View.IsOwn(n); }))
      ++Count;
  return Count;
}

std::vector<TAction> Playable(const TView& View, const TMemory& Memory) {
  std::vector<TAction> Actions = LegalActions(View);
  // Without a piece that can move the game ends as a draw: the last one
  // does not gamble itself away. Once the opponent has none left either,
  // this turn is the game's last, and only the flag wins it.
  if (FreeMovers(View) == 1 && EnemyMovers(View) > 0)
    KeepIfAny(Actions, [&](const TAction& Action) {
      return !Action.Attacks() || !MayFall(View.Cells[Action.From], Action.Target, View, Memory);
    });
  return Actions;
}

std::vector<TAction> Candidates(const TView& View, const TMemory& Memory) {
  // First the last mover's safety: a step played twice before is better
  // than a gamble that may end the game as a draw.
  std::vector<TAction> Actions = Playable(View, Memory);
  if (!Memory.Steps.empty()) {
    const auto Last = Memory.Steps.back();
    KeepIfAny(Actions, [&](const TAction& Action) {
      return !Action.Moves() || Memory.PairCount(Last, {Action.From, Action.To}) < 2;
    });
  }
  return Actions;
}

}  // namespace bot
