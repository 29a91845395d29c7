// PLACEHOLDER until the member is written: plays like the baseline.
#include "Pool.h"

namespace bot::pool {

std::vector<int> DefenderSetup(TSide Side, TRng& Rng) { return PlanSetup(TLevel::Random, Side, Rng); }

std::optional<TAction> DefenderDecide(const TView& View, const TMemory& Memory, TRng& Rng) {
  return Decide(TLevel::Greedy, View, Memory, Rng, 0);
}

}  // namespace bot::pool
