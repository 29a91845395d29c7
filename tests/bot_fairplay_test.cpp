// The bot decides only from what its window shows a person. Two games that
// differ only in the kinds of the opponent's hidden pieces (their board bytes)
// look the same on screen and must lead to the same decision.
#include <algorithm>
#include <string>

#include "GameFixture.h"
#include "Pool.h"
#include "bot/Strategy.h"
#include "game/Combat.h"
#include "game/Texts.h"
#include "game/Unit2.h"
#include "window/Unit1.h"

using namespace bot;

namespace {

// Our pieces (the host's side) and where the opponent's hidden pieces stand.
const char* const OurRows[] = {
    "..........",  // row 6, beside the lakes
    "....5...7.",  // row 7
    "...3..2...",  // row 8
    "M.......8.",  // row 9
    "MM..4.....",  // row 10
    "VM...9....",  // row 11
};
const int Hidden[] = {CellIndex(6, 4), CellIndex(6, 8), CellIndex(7, 9), CellIndex(8, 2), CellIndex(3, 0),
                      CellIndex(3, 9), CellIndex(2, 4), CellIndex(1, 1), CellIndex(0, 5), CellIndex(0, 9)};

class FairPlay : public GameFixture {
protected:
  // Lays out the position in the game itself, the opponent's pieces of the given kinds.
  void Lay(const std::string& TheirKinds) {
    for (int i = 0; i < int(BoardSize); ++i) {
      Board[i] = ' ';
      Cells[i]->SetCaption("");
    }
    for (int r = 0; r < 6; ++r)
      for (int c = 0; c < BoardCols; ++c)
        if (OurRows[r][c] != '.') {
          Board[CellIndex(6 + r, c)] = static_cast<unsigned char>(OurRows[r][c]);
          Cells[CellIndex(6 + r, c)]->SetCaption(std::string(1, OurRows[r][c]));
        }
    for (std::size_t k = 0; k < std::size(Hidden); ++k) {
      Board[Hidden[k]] = static_cast<unsigned char>(TheirKinds[k]) | 0x80;
      Cells[Hidden[k]]->SetCaption(HiddenPiece);
    }
    // The counters show what is left, whichever cell holds what.
    for (std::size_t k = 0; k < Counters.size(); ++k) {
      const char Symbol = PieceKinds[k].Symbol;
      Counters[k]->SetCaption(std::to_string(std::ranges::count(TheirKinds, Symbol)));
    }
    StatusLine->SetCaption(YourTurn);
    PlacedCount = 40;
    MyTurn = true;
    SelRow = -1;
  }

  std::optional<TAction> DecideNow(TLevel Level, std::uint64_t Seed, const TMemory& Memory = {}) {
    TRng Rng(Seed);
    return Decide(Level, ReadView(TSide::Server), Memory, Rng, SearchWork);
  }

  // The hard level's search is counted in evaluations, never in time, so a
  // fixed amount of it repeats exactly; a small one keeps the test quick.
  static constexpr int SearchWork = 3000;
  static constexpr TLevel Levels[] = {TLevel::Easy, TLevel::Normal, TLevel::Hard, TLevel::Random, TLevel::Greedy};
};

// Same kinds, other places: beside our 5 stands the flag in one game and a
// minefield in the other; beside our 7 a minefield or the marshal; our 3
// faces a minefield or a spy.
const std::string KindsA = "VM1M92M8M4";
const std::string KindsB = "M921M8MM4V";

TEST_F(FairPlay, TheTwoGamesDifferOnlyInHiddenKinds) {
  Lay(KindsA);
  const auto BoardA = Board;
  const TView ViewA = ReadView(TSide::Server);
  Lay(KindsB);
  const TView ViewB = ReadView(TSide::Server);
  EXPECT_NE(Board, BoardA);
  EXPECT_EQ(ViewA.Cells, ViewB.Cells);
  EXPECT_EQ(ViewA.Blue, ViewB.Blue);
  EXPECT_EQ(ViewA.Counters, ViewB.Counters);
  EXPECT_EQ(ViewA.Status, ViewB.Status);
  // And the difference matters: the same attack takes the flag in one game and
  // loses the piece in the other.
  EXPECT_EQ(AttackOutcome('5', 'V'), TOutcome::FlagTaken);
  EXPECT_EQ(AttackOutcome('5', 'M'), TOutcome::AttackerRemoved);
  EXPECT_EQ(BoardA[CellIndex(6, 4)] & 0x7F, 'V');
  EXPECT_EQ(Board[CellIndex(6, 4)] & 0x7F, 'M');
}

TEST_F(FairPlay, EveryLevelDecidesTheSameInBothGames) {
  for (const TLevel Level : Levels)
    for (std::uint64_t Seed = 1; Seed <= 25; ++Seed) {
      Lay(KindsA);
      const auto A = DecideNow(Level, Seed);
      Lay(KindsB);
      const auto B = DecideNow(Level, Seed);
      ASSERT_TRUE(A && B);
      EXPECT_EQ(*A, *B) << "level " << int(Level) << ", seed " << Seed;
    }
}

TEST_F(FairPlay, EveryPoolMemberDecidesTheSameInBothGames) {
  for (const pool::TMember& Named : pool::Members)
    for (std::uint64_t Seed = 1; Seed <= 25; ++Seed) {
      const std::string_view Name = Named.Name;
      const TStyle Member = pool::StyleNamed(Name, 0).value();
      Lay(KindsA);
      TRng RngA(Seed);
      const auto A = Member.Decide(ReadView(TSide::Server), TMemory{}, RngA);
      Lay(KindsB);
      TRng RngB(Seed);
      const auto B = Member.Decide(ReadView(TSide::Server), TMemory{}, RngB);
      ASSERT_TRUE(A && B);
      EXPECT_EQ(*A, *B) << Name << ", seed " << Seed;
    }
}

TEST_F(FairPlay, WhatItRemembersIsWhatItWasShown) {
  // Both games with the same memory of one revealed piece: the decision follows
  // the memory, not the bytes under the other "x".
  TMemory Memory;
  Memory.Notes[CellIndex(6, 8)] = {'M', false, 0};
  Memory.Notes[CellIndex(8, 2)] = {'2', true, 0};
  for (const TLevel Level : {TLevel::Easy, TLevel::Normal, TLevel::Hard})
    for (std::uint64_t Seed = 1; Seed <= 25; ++Seed) {
      Lay(KindsA);
      const auto A = DecideNow(Level, Seed, Memory);
      Lay(KindsB);
      const auto B = DecideNow(Level, Seed, Memory);
      ASSERT_TRUE(A && B);
      EXPECT_EQ(*A, *B) << "level " << int(Level) << ", seed " << Seed;
    }
}

}  // namespace
