#pragma once
// Decisions from what a person sees: the view and the memory, never the
// board image. The same view, memory and random state give the same decision.
#include <optional>
#include <random>
#include <string_view>
#include <vector>

#include "bot/Actions.h"
#include "bot/Memory.h"
#include "bot/View.h"

namespace bot {

using TRng = std::mt19937_64;

enum class TStrategyKind {
  Smart,
  Random,  // a uniformly random legal action
  Greedy,  // attacks whenever an "x" is beside, else steps forward
};

std::optional<TStrategyKind> StrategyNamed(std::string_view Name);

// The 40 cells of our home rows in the order in which they are to be
// clicked, so that the fixed placement order puts each kind where planned.
std::vector<int> PlanSetup(TStrategyKind Kind, TSide Side, TRng& Rng);

// Our action for this turn, or none when no piece can act.
std::optional<TAction> Decide(TStrategyKind Kind, const TView& View, const TMemory& Memory, TRng& Rng);

// The smart player's choice; exposed so that its reasoning can be tested.
std::optional<TAction> DecideSmart(const TView& View, const TMemory& Memory, TRng& Rng);

}  // namespace bot
