#include "bot/Memory.h"

#include <algorithm>

namespace bot {

namespace {

// An attacker that survived against our piece of this kind.
void Beat(TEnemyNote& Note, char Ours) {
  Note.Moved = true;
  if (Ours == '9')
    Note.Kind = '1';  // only the spy takes an attacked marshal
  else if (Ours == 'M')
    Note.Kind = '2';
  else if (Ours >= '1' && Ours <= '8')
    Note.MinRank = std::max(Note.MinRank, char(Ours + 1));
  if (Note.MinRank == '9') Note.Kind = '9';
}

}  // namespace

void TMemory::Forget(const TView& Now) {
  // Notes live only where an "x" is shown, and a kind the counters no longer
  // hold is a mistake in following the pieces.
  for (int i = 0; i < int(BoardSize); ++i) {
    if (Now.Cells[i] != EnemyCell)
      Notes[i] = {};
    else if (Notes[i].Kind && Now.EnemyLeft(Notes[i].Kind) == 0)
      Notes[i].Kind = 0;
  }
}

void TMemory::Start(const TView& Now) {
  FLast = Now.Cells;
  FHasLast = true;
}

void TMemory::OpponentPlayed(const TView& Now) {
  if (!FHasLast) {
    Forget(Now);
    Start(Now);
    return;
  }
  std::vector<int> Vacated, Appeared, Lost;
  for (int i = 0; i < int(BoardSize); ++i) {
    const bool Before = FLast[i] == EnemyCell;
    const bool After = Now.Cells[i] == EnemyCell;
    if (Before && !After) Vacated.push_back(i);
    if (!Before && After) Appeared.push_back(i);
    const bool OursBefore = FLast[i] != EmptyCell && FLast[i] != LakeCell && FLast[i] != EnemyCell;
    if (OursBefore && Now.Cells[i] != FLast[i]) Lost.push_back(i);
  }
  int Mover = -1;
  if (Vacated.size() == 1 && Appeared.size() == 1) {
    Notes[Appeared[0]] = Notes[Vacated[0]];
    Notes[Appeared[0]].Moved = true;
    Notes[Vacated[0]] = {};
    Mover = Appeared[0];
  } else if (Vacated.size() == 1 && Appeared.empty()) {
    Notes[Vacated[0]] = {};  // it attacked and fell
  } else if (Vacated.empty() && Appeared.empty()) {
    // An attack without a step: the attacker is the one "x" beside our loss.
    if (Lost.size() == 1) {
      std::vector<int> Beside;
      for (int i = 0; i < int(BoardSize); ++i)
        if (Now.Cells[i] == EnemyCell && SideBySide(i, Lost[0])) Beside.push_back(i);
      if (Beside.size() == 1) Mover = Beside[0];
    }
  } else {
    for (const int i : Appeared) Notes[i] = {0, true, 0};
  }
  if (Mover >= 0 && Lost.size() == 1 && SideBySide(Mover, Lost[0])) Beat(Notes[Mover], FLast[Lost[0]]);
  Forget(Now);
  FLast = Now.Cells;
}

void TMemory::Revealed(int Cell, char Kind) {
  FRevealedCell = Cell;
  FRevealedKind = Kind;
}

void TMemory::OwnTurnEnded(const TAction& Action, const TView& Now) {
  if (Action.Moves()) Steps.emplace_back(Action.From, Action.To);
  // A defender that held its cell keeps the kind it showed.
  if (Action.Attacks() && Action.Target == FRevealedCell && Now.Cells[Action.Target] == EnemyCell)
    Notes[Action.Target].Kind = FRevealedKind;
  FRevealedCell = -1;
  Forget(Now);
  FLast = Now.Cells;
  FHasLast = true;
}

int TMemory::PairCount(std::pair<int, int> A, std::pair<int, int> B) const {
  int Count = 0;
  for (std::size_t i = 1; i < Steps.size(); ++i)
    if (Steps[i - 1] == A && Steps[i] == B) ++Count;
  return Count;
}

}  // namespace bot
