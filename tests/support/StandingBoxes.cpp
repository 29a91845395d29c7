#include "StandingBoxes.h"

#include <algorithm>
#include <memory>
#include <string_view>
#include <utility>

#include "Driver.h"
#include "game/Texts.h"

namespace {

// The fixed text a box begins with: what the game or the socket layer adds
// to it (a name, an address, an error) makes no kind of its own.
std::string KindOf(const std::string& Text) {
  for (const std::string_view Fixed : {std::string_view(ClientJoined), std::string_view("Chyba soketu ")})
    if (Text.starts_with(Fixed)) return std::string(Fixed);
  return Text;
}

}  // namespace

void TStandingBoxes::Then(std::function<bool()> When, std::function<void()> Do) {
  FSteps.push_back({std::move(When), std::move(Do)});
}

void TStandingBoxes::ThenSettle(std::chrono::milliseconds Time) {
  auto Until = std::make_shared<std::chrono::steady_clock::time_point>();
  Then([] { return true; }, [Until, Time] { *Until = std::chrono::steady_clock::now() + Time; });
  Then([Until] { return std::chrono::steady_clock::now() >= *Until; });
}

bool TStandingBoxes::Advance() {
  while (!FSteps.empty() && FSteps.front().When()) {
    const std::function<void()> Do = std::move(FSteps.front().Do);
    FSteps.pop_front();
    Do();
  }
  return FSteps.empty();
}

void TStandingBoxes::Stand(const std::string& Text) {
  const std::string Kind = KindOf(Text);
  FStanding.push_back(Kind);
  FMostAtOnce = std::max(FMostAtOnce, FStanding.size());
  FMostOfOneKind = std::max(FMostOfOneKind, std::size_t(std::ranges::count(FStanding, Kind)));
  WaitUntil([this] { return Advance(); }, FLimit);
  FStanding.pop_back();
}
