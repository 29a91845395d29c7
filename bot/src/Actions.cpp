#include "bot/Actions.h"

#include <cstdlib>

namespace bot {

namespace {

constexpr int SideSteps[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
constexpr int AllSteps[8][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}, {-1, -1}, {-1, 1}, {1, -1}, {1, 1}};

// After a step, a piece beside an "x" may attack it or end the turn.
void AddStep(const TView& View, int From, int To, std::vector<TAction>& Actions) {
  for (const int n : SideNeighbours(To))
    if (View.IsTarget(n)) Actions.push_back({From, To, n});
  Actions.push_back({From, To, -1});
}

}  // namespace

std::vector<int> SideNeighbours(int Cell) {
  std::vector<int> Result;
  for (const auto& Step : SideSteps) {
    const int r = RowOf(Cell) + Step[0];
    const int c = ColOf(Cell) + Step[1];
    if (OnBoard(r, c)) Result.push_back(CellAt(r, c));
  }
  return Result;
}

std::vector<int> AllNeighbours(int Cell) {
  std::vector<int> Result;
  for (const auto& Step : AllSteps) {
    const int r = RowOf(Cell) + Step[0];
    const int c = ColOf(Cell) + Step[1];
    if (OnBoard(r, c)) Result.push_back(CellAt(r, c));
  }
  return Result;
}

bool BesideEnemy(const TView& View, int Cell) {
  for (const int n : SideNeighbours(Cell))
    if (View.Cells[n] == EnemyCell) return true;
  return false;
}

std::vector<TAction> LegalActions(const TView& View) {
  std::vector<TAction> Actions;
  for (int s = 0; s < CellCount; ++s) {
    if (!View.IsOwnMovable(s) || View.Blue[s]) continue;
    for (const int n : SideNeighbours(s))
      if (View.IsTarget(n)) Actions.push_back({s, s, n});
    for (const int t : AllNeighbours(s))
      if (View.IsFree(t)) AddStep(View, s, t, Actions);
    if (View.Cells[s] != '3') continue;
    // A scout runs over empty cells and lakes; any piece stops it.
    for (const auto& Step : SideSteps) {
      int r = RowOf(s) + Step[0];
      int c = ColOf(s) + Step[1];
      for (int Distance = 1; OnBoard(r, c); ++Distance, r += Step[0], c += Step[1]) {
        const int t = CellAt(r, c);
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
