#include "bot/Strategy.h"

#include <algorithm>

#include "Smart.h"

namespace bot {

namespace {

template <class T>
const T& PickOne(const std::vector<T>& Items, TRng& Rng) {
  return Items[std::uniform_int_distribution<std::size_t>(0, Items.size() - 1)(Rng)];
}

// A person's first choice is a piece and a cell: an attack or a step. A step
// that ends beside an "x" then offers each attack or the end of the turn.
std::vector<TAction> FirstChoices(const std::vector<TAction>& Actions) {
  std::vector<TAction> Result;
  for (const TAction& Action : Actions)
    if (!Action.Moves() || !Action.Attacks()) Result.push_back(Action);
  return Result;
}

std::vector<TAction> Continuations(const std::vector<TAction>& Actions, const TAction& Step) {
  std::vector<TAction> Result;
  for (const TAction& Action : Actions)
    if (Action.From == Step.From && Action.To == Step.To) Result.push_back(Action);
  return Result;
}

std::optional<TAction> DecideRandom(const TView& View, const TMemory& Memory, TRng& Rng) {
  const std::vector<TAction> Actions = Playable(View, Memory);
  if (Actions.empty()) return std::nullopt;
  const TAction First = PickOne(FirstChoices(Actions), Rng);
  if (!First.Moves()) return First;
  return PickOne(Continuations(Actions, First), Rng);
}

std::optional<TAction> DecideGreedy(const TView& View, const TMemory& Memory, TRng& Rng) {
  const std::vector<TAction> Actions = Playable(View, Memory);
  std::vector<TAction> Attacks, Forward;
  for (const TAction& Action : Actions) {
    if (!Action.Moves())
      Attacks.push_back(Action);
    else if (!Action.Attacks() && std::abs(RowOf(Action.To) - RowOf(Action.From)) <= 1 &&
             std::abs(ColOf(Action.To) - ColOf(Action.From)) <= 1 &&
             DepthOf(View.Side, RowOf(Action.To)) > DepthOf(View.Side, RowOf(Action.From)))
      Forward.push_back(Action);
  }
  if (!Attacks.empty()) return PickOne(Attacks, Rng);
  if (Forward.empty()) return DecideRandom(View, Memory, Rng);
  const TAction Step = PickOne(Forward, Rng);
  // Beside an "x" after the step: attack it.
  std::vector<TAction> Then = Continuations(Actions, Step);
  std::erase_if(Then, [](const TAction& Action) { return !Action.Attacks(); });
  return Then.empty() ? Step : PickOne(Then, Rng);
}

}  // namespace

std::optional<TLevel> LevelNamed(std::string_view Name) {
  if (Name == "easy") return TLevel::Easy;
  if (Name == "normal") return TLevel::Normal;
  if (Name == "hard") return TLevel::Hard;
  if (Name == "random") return TLevel::Random;
  if (Name == "greedy") return TLevel::Greedy;
  return std::nullopt;
}

std::optional<TAction> Decide(TLevel Level, const TView& View, const TMemory& Memory, TRng& Rng, int Work) {
  switch (Level) {
    case TLevel::Easy: return DecideEasy(View, Memory, Rng);
    case TLevel::Hard: return DecideHard(View, Memory, Rng, Work);
    case TLevel::Random: return DecideRandom(View, Memory, Rng);
    case TLevel::Greedy: return DecideGreedy(View, Memory, Rng);
    case TLevel::Normal: break;
  }
  return DecideNormal(View, Memory, Rng);
}

TStyle StyleOf(TLevel Level, int ThinkMs) {
  const int Work = SearchWorkFor(ThinkMs);
  return {[Level](TSide Side, TRng& Rng) { return PlanSetup(Level, Side, Rng); },
          [Level, Work](const TView& View, const TMemory& Memory, TRng& Rng) {
            return Decide(Level, View, Memory, Rng, Work);
          }};
}

}  // namespace bot
