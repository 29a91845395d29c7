#pragma once
// Decisions from what a person sees: the view and the memory, never the
// board image. The same view, memory, random state and amount of search
// give the same decision.
#include <functional>
#include <optional>
#include <random>
#include <string_view>
#include <vector>

#include "bot/Actions.h"
#include "bot/Memory.h"
#include "bot/View.h"

namespace bot {

using TRng = std::mt19937_64;

enum class TLevel {
  Easy,    // the normal player's judgement with a beginner's mistakes
  Normal,  // weighs each action over what the hidden pieces may be
  Hard,    // searches positions of the hidden kinds that fit what it knows
  Random,  // a uniformly random legal action (a baseline)
  Greedy,  // attacks whenever an "x" is beside, else steps forward (a baseline)
};

std::optional<TLevel> LevelNamed(std::string_view Name);

// The hard level's search is counted in evaluations of an action on one
// drawn position, not in time, so that a decision never depends on the
// machine's speed or load. This is the count that fits a time budget on
// one core of the machine it was measured on.
int SearchWorkFor(int ThinkMs);

// The 40 cells of our home rows in the order in which they are to be
// clicked, so that the fixed placement order puts each kind where planned.
std::vector<int> PlanSetup(TLevel Level, TSide Side, TRng& Rng);

// Our action for this turn, or none when no piece can act. Work is the
// hard level's amount of search (SearchWorkFor); the others ignore it.
std::optional<TAction> Decide(TLevel Level, const TView& View, const TMemory& Memory, TRng& Rng, int Work);

// The levels' choices, exposed so that their reasoning can be tested.
std::optional<TAction> DecideNormal(const TView& View, const TMemory& Memory, TRng& Rng);
std::optional<TAction> DecideEasy(const TView& View, const TMemory& Memory, TRng& Rng);
std::optional<TAction> DecideHard(const TView& View, const TMemory& Memory, TRng& Rng, int Work);

// A way of playing: where our pieces go, and each turn's action.
struct TStyle {
  std::function<std::vector<int>(TSide, TRng&)> Setup;
  std::function<std::optional<TAction>(const TView&, const TMemory&, TRng&)> Decide;
};

// A level as a style; the hard level searches as much as fits ThinkMs.
TStyle StyleOf(TLevel Level, int ThinkMs);

}  // namespace bot
