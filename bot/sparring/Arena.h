#pragma once
// Games between two styles in one process, many times faster than over the
// wire: a referee holds both armies and shows each side what its window
// would show. For tuning; the figures that count are played over the wire.
#include <cstdint>
#include <string>

#include "bot/Strategy.h"

namespace bot::pool {

enum class TEnd { FlagTaken, Stuck, TurnCap, Illegal };

struct TArenaGame {
  TEnd How = TEnd::TurnCap;
  int Winner = -1;  // 0 the host, 1 the guest, -1 a draw
  int Stuck = -1;   // after TEnd::Stuck: the side that could not move
  int Turns = 0;    // both sides together
  std::string Why;  // after TEnd::Illegal
  // The board at the end, a row a line: the host's pieces as symbols, the
  // guest's in lower case with its ranks as letters ("a" for "1").
  std::string End;
  std::string Last;  // the last action played
  // The last attack played and its turn. A game in which a side has no piece
  // left that moves ends after the other side's next action, so Last does not
  // show the attack that took that piece.
  std::string LastAttack;
};

// The host sets up on the last rows and moves first; MaxTurns caps each side.
TArenaGame PlayArena(const TStyle& Host, const TStyle& Guest, std::uint64_t HostSeed, std::uint64_t GuestSeed,
                     int MaxTurns);

}  // namespace bot::pool
