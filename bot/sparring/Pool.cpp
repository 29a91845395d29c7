#include "Pool.h"

#include <charconv>

namespace bot::pool {

std::optional<TStyle> StyleNamed(std::string_view Name, int ThinkMs) {
  // "hard:100" is a level with a budget of its own, to play one budget against another.
  if (const auto Colon = Name.find(':'); Colon != std::string_view::npos) {
    int Own = 0;
    const std::string_view Budget = Name.substr(Colon + 1);
    const auto [End, Error] = std::from_chars(Budget.data(), Budget.data() + Budget.size(), Own);
    if (Error != std::errc() || End != Budget.data() + Budget.size() || Own <= 0) return std::nullopt;
    const auto Level = LevelNamed(Name.substr(0, Colon));
    return Level ? std::optional(StyleOf(*Level, Own)) : std::nullopt;
  }
  if (const auto Level = LevelNamed(Name)) return StyleOf(*Level, ThinkMs);
  for (const TMember& Member : Members)
    if (Member.Name == Name) return TStyle{Member.Setup, Member.Decide};
  return std::nullopt;
}

}  // namespace bot::pool
