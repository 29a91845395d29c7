#pragma once
// Sparring partners for the computer opponent: styles of play written apart
// from its levels, so that a level is judged by players it was not tuned on.
// They are tools of development and never shipped.
#include <array>
#include <optional>
#include <string_view>
#include <vector>

#include "bot/Strategy.h"

namespace bot::pool {

// Each member: the 40 cells of its home rows in placement order, and its
// action on turn (none only when no piece can act).
std::vector<int> HunterSetup(TSide Side, TRng& Rng);
std::optional<TAction> HunterDecide(const TView& View, const TMemory& Memory, TRng& Rng);
std::vector<int> RusherSetup(TSide Side, TRng& Rng);
std::optional<TAction> RusherDecide(const TView& View, const TMemory& Memory, TRng& Rng);
std::vector<int> ProberSetup(TSide Side, TRng& Rng);
std::optional<TAction> ProberDecide(const TView& View, const TMemory& Memory, TRng& Rng);
std::vector<int> DefenderSetup(TSide Side, TRng& Rng);
std::optional<TAction> DefenderDecide(const TView& View, const TMemory& Memory, TRng& Rng);

// The members, each named once with its way of playing.
struct TMember {
  std::string_view Name;
  std::vector<int> (*Setup)(TSide, TRng&);
  std::optional<TAction> (*Decide)(const TView&, const TMemory&, TRng&);
};

inline constexpr std::array<TMember, 4> Members = {{
    {"hunter", HunterSetup, HunterDecide},
    {"rusher", RusherSetup, RusherDecide},
    {"prober", ProberSetup, ProberDecide},
    {"defender", DefenderSetup, DefenderDecide},
}};

// A pool member's style, or a level's ("easy", "hard", ...) by its name;
// "hard:100" gives the level a budget of its own instead of ThinkMs.
std::optional<TStyle> StyleNamed(std::string_view Name, int ThinkMs);

}  // namespace bot::pool
