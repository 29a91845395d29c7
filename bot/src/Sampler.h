#pragma once
// Positions of the opponent's hidden kinds that fit all that a person at
// our window knows: the counters, the kinds seen, which pieces have moved
// (no minefield, no flag) and what beat one of ours. The flag and the
// minefields are drawn where a setup tends to keep them.
#include <array>
#include <vector>

#include "Smart.h"

namespace bot {

// The kind on each cell of an "x", 0 elsewhere.
using TKinds = std::array<char, BoardSize>;

class TSampler {
public:
  TSampler(const TView& View, const TMemory& Memory);
  TKinds Draw(TRng& Rng) const;

private:
  struct TMover {
    int Cell;
    char MinRank;
    int MarshalSteps;  // king's steps to our marshal
  };

  char DrawMover(const TMover& Mover, std::array<int, KindCount>& Pool, TRng& Rng) const;

  std::array<int, KindCount> FPool{};  // kinds not yet placed on a known cell
  TKinds FKnown{};
  std::vector<TMover> FMovers;            // moved, kind unknown, in the order they are drawn
  std::vector<int> FStill;                // never moved, kind unknown
  std::vector<double> FFlagWeight;        // by place in FStill
  std::vector<double> FMineWeight;        // by place in FStill
  std::vector<std::vector<int>> FBeside;  // places in FStill that share a side, by place
};

}  // namespace bot
