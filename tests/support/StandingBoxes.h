#pragma once
// Message boxes as a player away from the screen leaves them: each stands,
// its loop serving the sockets, until the steps of the test have run. Meant
// for GameFixture::WhileMessageShown; it notes how many stood at once.
#include <chrono>
#include <deque>
#include <functional>
#include <string>
#include <vector>

class TStandingBoxes {
public:
  explicit TStandingBoxes(std::chrono::milliseconds Limit = std::chrono::seconds(60)) : FLimit(Limit) {}

  // Steps run in order, each once its condition holds, in whatever loop runs
  // then, the innermost box's or the test's own; Do must not wait.
  void Then(
      std::function<bool()> When, std::function<void()> Do = [] {});
  // A step that only lets the loop run for a while, for what may still come.
  void ThenSettle(std::chrono::milliseconds Time);
  // Runs the steps that are due; true once all have run.
  bool Advance();

  // Stands until the steps have run, or the limit is up.
  void Stand(const std::string& Text);

  bool AnyStanding() const { return !FStanding.empty(); }
  std::size_t MostAtOnce() const { return FMostAtOnce; }
  std::size_t MostOfOneKind() const { return FMostOfOneKind; }

private:
  struct TStep {
    std::function<bool()> When;
    std::function<void()> Do;
  };

  std::chrono::milliseconds FLimit;
  std::deque<TStep> FSteps;
  std::vector<std::string> FStanding;
  std::size_t FMostAtOnce = 0;
  std::size_t FMostOfOneKind = 0;
};
