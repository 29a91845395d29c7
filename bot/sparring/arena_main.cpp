// bot-arena: plays style against style in one process and counts the results.
// Games go in pairs that deal the same two seeds with the hosts swapped.
#include <atomic>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Arena.h"
#include "Pool.h"

namespace {

struct TArgs {
  std::string A = "hard", B = "normal";
  int Games = 200, ThinkMs = 100, MaxTurns = 400, Jobs = 2;
  std::uint64_t Seed = 1000;
  bool Verbose = false;
};

bool Parse(int argc, char** argv, TArgs& Args) {
  for (int i = 1; i < argc; ++i) {
    const std::string Name = argv[i];
    if (Name == "--verbose") {
      Args.Verbose = true;
      continue;
    }
    if (i + 1 >= argc) return false;
    const std::string Value = argv[++i];
    if (Name == "--a")
      Args.A = Value;
    else if (Name == "--b")
      Args.B = Value;
    else if (Name == "--games")
      Args.Games = std::stoi(Value);
    else if (Name == "--think-ms")
      Args.ThinkMs = std::stoi(Value);
    else if (Name == "--max-turns")
      Args.MaxTurns = std::stoi(Value);
    else if (Name == "--jobs")
      Args.Jobs = std::stoi(Value);
    else if (Name == "--seed")
      Args.Seed = std::stoull(Value);
    else
      return false;
  }
  return Args.Games > 0 && Args.Jobs > 0;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace bot::pool;
  TArgs Args;
  if (!Parse(argc, argv, Args)) {
    std::cerr << "usage: bot-arena --a STYLE --b STYLE [--games N] [--seed N] [--think-ms N] [--max-turns N]"
                 " [--jobs N] [--verbose]\n";
    return 1;
  }
  const auto A = StyleNamed(Args.A, Args.ThinkMs), B = StyleNamed(Args.B, Args.ThinkMs);
  if (!A || !B) {
    std::cerr << "bot-arena: no style named " << (A ? Args.B : Args.A) << "\n";
    return 1;
  }
  std::vector<double> Scores(std::size_t(Args.Games));
  int Wins = 0, Losses = 0, Draws = 0, StuckA = 0, StuckB = 0, Capped = 0, Illegal = 0;
  long long Turns = 0;
  std::mutex Lock;
  std::atomic<int> Next = 0;
  const auto Work = [&] {
    for (int g; (g = Next++) < Args.Games;) {
      const bool AHosts = g % 2 == 0;
      const std::uint64_t First = Args.Seed + std::uint64_t(g - g % 2), Second = First + 1;
      const TArenaGame Game =
          AHosts ? PlayArena(*A, *B, First, Second, Args.MaxTurns) : PlayArena(*B, *A, Second, First, Args.MaxTurns);
      const int ASide = AHosts ? 0 : 1;
      const std::lock_guard Guard(Lock);
      Scores[std::size_t(g)] = Game.Winner == ASide ? 1.0 : Game.Winner < 0 ? 0.5 : 0.0;
      (Game.Winner == ASide ? Wins : Game.Winner < 0 ? Draws : Losses)++;
      StuckA += Game.How == TEnd::Stuck && Game.Stuck == ASide;
      StuckB += Game.How == TEnd::Stuck && Game.Stuck != ASide;
      Capped += Game.How == TEnd::TurnCap;
      Illegal += Game.How == TEnd::Illegal;
      Turns += Game.Turns;
      if (Args.Verbose || Game.How == TEnd::Illegal)
        std::printf("game %d (%s hosts): %s in %d turns %s\n%s", g, AHosts ? Args.A.c_str() : Args.B.c_str(),
                    Scores[std::size_t(g)] == 1   ? "WIN"
                    : Scores[std::size_t(g)] == 0 ? "LOSS"
                                                  : "DRAW",
                    Game.Turns, Game.Why.c_str(), Game.End.c_str());
    }
  };
  std::vector<std::thread> Workers;
  for (int j = 0; j < Args.Jobs; ++j) Workers.emplace_back(Work);
  for (std::thread& Worker : Workers) Worker.join();
  double Sum = 0, Squares = 0;
  for (const double s : Scores) {
    Sum += s;
    Squares += s * s;
  }
  const double n = Args.Games, Mean = Sum / n, Half = 1.96 * std::sqrt(std::max(0.0, Squares / n - Mean * Mean) / n);
  std::printf(
      "%s against %s: %d games, score %.3f (95 %% interval %.3f to %.3f); wins %d, losses %d, draws %d"
      " (%s stuck %d, %s stuck %d, capped %d), illegal %d, mean length %.0f turns\n",
      Args.A.c_str(), Args.B.c_str(), Args.Games, Mean, std::max(0.0, Mean - Half), std::min(1.0, Mean + Half), Wins,
      Losses, Draws, Args.A.c_str(), StuckA, Args.B.c_str(), StuckB, Capped, Illegal, double(Turns) / n);
  return Illegal ? 2 : 0;
}
