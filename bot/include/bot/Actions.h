#pragma once
// The actions a person may take on turn, read off the view: steps to the
// eight neighbours, a scout's run along a line, attacks across a side, and a
// step that ends beside an "x" followed by an attack or by ending the turn.
#include <vector>

#include "bot/View.h"

namespace bot {

struct TAction {
  int From = -1;
  int To = -1;      // equals From for an attack without a step
  int Target = -1;  // the attacked cell, or -1
  bool operator==(const TAction&) const = default;

  bool Moves() const { return To != From; }
  bool Attacks() const { return Target >= 0; }
};

// Every action open to us in this view, in a fixed order.
std::vector<TAction> LegalActions(const TView& View);

// The cells to click, in order, to play the action.
std::vector<int> ClicksFor(const TAction& Action, const TView& View);

// Does an "x" share a side with the cell?
bool BesideEnemy(const TView& View, int Cell);

}  // namespace bot
