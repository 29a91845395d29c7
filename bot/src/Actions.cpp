#include "bot/Actions.h"

#include <cstdlib>

namespace bot {

namespace {

// After a step, a piece beside an "x" may attack it or end the turn.
void AddStep(const TView& View, int From, int To, std::vector<TAction>& Actions) {
  for (const int n : SideNeighbours(To))
    if (View.IsTarget(n)) Actions.push_back({From, To, n});
  Actions.push_back({From, To, -1});
}

}  // namespace

bool BesideEnemy(const TView& View, int Cell) {
  for (const int n : SideNeighbours(Cell))
    if (View.Cells[n] == EnemyCell) return true;
  return false;
}

std::vector<TAction> LegalActions(const TView& View) {
  std::vector<TAction> Actions;
  for (int s = 0; s < int(BoardSize); ++s) {
    if (!View.IsOwnMovable(s) || View.Blue[s]) continue;
    for (const int n : SideNeighbours(s))
      if (View.IsTarget(n)) Actions.push_back({s, s, n});
    for (const int t : AllNeighbours(s))
      if (View.IsFree(t)) AddStep(View, s, t, Actions);
    if (View.Cells[s] != '3') continue;
    // A scout runs over empty cells and lakes; any piece stops it.
    for (const TStep Step : SideSteps) {
      int r = RowOf(s) + Step.Rows;
      int c = ColOf(s) + Step.Cols;
      for (int Distance = 1; OnBoard(r, c); ++Distance, r += Step.Rows, c += Step.Cols) {
        const int t = CellIndex(r, c);
        const char Shown = View.Cells[t];
        if (Shown != EmptyCell && Shown != LakeCell) break;
        if (Distance > 1 && View.IsFree(t)) AddStep(View, s, t, Actions);
      }
    }
  }
  return Actions;
}

std::vector<int> ClicksFor(const TAction& Action, const TView& View) {
  if (!Action.Moves()) return {Action.From, Action.Target};
  if (Action.Attacks()) return {Action.From, Action.To, Action.Target};
  // Beside an "x" the turn stays open after the step: clicking the piece again ends it.
  if (BesideEnemy(View, Action.To)) return {Action.From, Action.To, Action.To};
  return {Action.From, Action.To};
}

}  // namespace bot
