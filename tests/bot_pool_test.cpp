// The sparring pool: every member sets up in its own home rows, varies its
// setup with the seed, and plays whole games with legal actions only, as
// host and as guest, against the baselines and the levels.
#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <set>
#include <string>

#include "Arena.h"
#include "Pool.h"
#include "game/Unit2.h"

namespace bot::pool {
// Test listings name a member rather than print its bytes.
void PrintTo(const TMember& Member, std::ostream* Out) { *Out << Member.Name; }
}  // namespace bot::pool

using namespace bot;
using namespace bot::pool;

namespace {

class PoolMember : public ::testing::TestWithParam<TMember> {
protected:
  TStyle Member() const { return StyleNamed(GetParam().Name, 10).value(); }
};

TEST_P(PoolMember, SetsUpInItsHomeRowsAndVariesWithTheSeed) {
  for (const TSide Side : {TSide::Server, TSide::Client}) {
    std::set<std::vector<int>> Setups;
    for (std::uint64_t Seed = 1; Seed <= 8; ++Seed) {
      TRng Rng(Seed);
      const std::vector<int> Clicks = Member().Setup(Side, Rng);
      ASSERT_EQ(Clicks.size(), SetupOrder.size());
      EXPECT_EQ(std::set<int>(Clicks.begin(), Clicks.end()).size(), Clicks.size());
      for (const int Cell : Clicks) EXPECT_TRUE(IsHomeRow(Side, RowOf(Cell))) << Cell;
      Setups.insert(Clicks);
      TRng Again(Seed);
      EXPECT_EQ(Member().Setup(Side, Again), Clicks);
    }
    EXPECT_GE(Setups.size(), 6u);
  }
}

TEST_P(PoolMember, PlaysWholeGamesWithLegalActionsOnly) {
  for (const char* Name : {"random", "greedy", "normal"}) {
    const TStyle Opponent = StyleNamed(Name, 10).value();
    for (std::uint64_t Seed = 1; Seed <= 2; ++Seed) {
      const TArenaGame AsHost = PlayArena(Member(), Opponent, Seed, Seed + 100, 300);
      const TArenaGame AsGuest = PlayArena(Opponent, Member(), Seed + 100, Seed, 300);
      for (const TArenaGame& Game : {AsHost, AsGuest}) {
        EXPECT_NE(Game.How, TEnd::Illegal) << Name << ", seed " << Seed << ": " << Game.Why << "\n" << Game.End;
        EXPECT_GT(Game.Turns, 0);
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Members, PoolMember, ::testing::ValuesIn(Members),
                         [](const ::testing::TestParamInfo<TMember>& Info) { return std::string(Info.param.Name); });

TEST(PoolNames, NameMembersLevelsAndLevelsWithABudget) {
  for (const char* Name : {"hunter", "defender", "hard", "random", "hard:100", "normal:5"})
    EXPECT_TRUE(StyleNamed(Name, 10)) << Name;
  for (const char* Name : {"", "marshal", "hard:", "hard:0", "hard:-5", "hard:1x", "hunter:100", ":100"})
    EXPECT_FALSE(StyleNamed(Name, 10)) << Name;
}

// The referee itself: a game between two random players ends by the rules
// and a level that plays nothing is caught.
TEST(Arena, EndsEveryGameByTheRules) {
  const TStyle Random = StyleNamed("random", 0).value();
  std::map<TEnd, int> Ends;
  for (std::uint64_t Seed = 1; Seed <= 20; ++Seed) {
    const TArenaGame Game = PlayArena(Random, Random, Seed, Seed + 50, 400);
    ++Ends[Game.How];
    // A flag falls to the game's last action, which is its last attack.
    if (Game.How == TEnd::FlagTaken) {
      EXPECT_EQ(Game.LastAttack, Game.Last + " on turn " + std::to_string(Game.Turns));
      EXPECT_NE(Game.End.find("last attack: " + Game.LastAttack + "\n"), std::string::npos) << Game.End;
    }
  }
  EXPECT_EQ(Ends[TEnd::Illegal], 0);
  EXPECT_GT(Ends[TEnd::FlagTaken], 0);
}

TEST(Arena, CatchesAnActionTheRulesDoNotAllow) {
  TStyle Cheat = StyleNamed("random", 0).value();
  Cheat.Decide = [](const TView& View, const TMemory&, TRng&) -> std::optional<TAction> {
    for (int i = 0; i < int(BoardSize); ++i)
      if (View.IsOwnMovable(i)) return TAction{i, i, i};  // attacks itself
    return std::nullopt;
  };
  const TArenaGame Game = PlayArena(Cheat, StyleNamed("random", 0).value(), 1, 2, 50);
  EXPECT_EQ(Game.How, TEnd::Illegal);
  EXPECT_EQ(Game.Winner, 1);
}

}  // namespace
