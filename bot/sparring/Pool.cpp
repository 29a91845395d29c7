#include "Pool.h"

namespace bot::pool {

std::optional<TStyle> StyleNamed(std::string_view Name, int ThinkMs) {
  if (const auto Level = LevelNamed(Name)) return StyleOf(*Level, ThinkMs);
  if (Name == "hunter") return TStyle{HunterSetup, HunterDecide};
  if (Name == "rusher") return TStyle{RusherSetup, RusherDecide};
  if (Name == "prober") return TStyle{ProberSetup, ProberDecide};
  if (Name == "defender") return TStyle{DefenderSetup, DefenderDecide};
  return std::nullopt;
}

}  // namespace bot::pool
