#pragma once
// What the bot's window shows a person, and nothing more: the cells' texts and
// colours, the opponent counters and the status line.
#include <array>
#include <string>

#include "game/Geometry.h"
#include "game/PieceKinds.h"
#include "game/Texts.h"

namespace bot {

// How a cell reads to a person; own pieces read as their symbol.
inline constexpr char EmptyCell = ' ';
inline constexpr char LakeCell = '#';
inline constexpr char EnemyCell = HiddenPiece[0];

struct TView {
  TSide Side = TSide::Server;
  std::array<char, BoardSize> Cells{};
  // Blue: a selected piece, ours or (shown to us) the opponent's.
  std::array<bool, BoardSize> Blue{};
  // Opponent pieces left, legend order.
  std::array<int, PieceKinds.size()> Counters{};
  std::string Status;

  // Opponent pieces of this kind left, by its counter.
  int EnemyLeft(char Symbol) const;
  bool IsOwn(int Cell) const;
  bool IsOwnMovable(int Cell) const;
  // An empty land cell that a piece may step on.
  bool IsFree(int Cell) const { return Cells[Cell] == EmptyCell && !Blue[Cell]; }
  // A hidden enemy piece that may be attacked.
  bool IsTarget(int Cell) const { return Cells[Cell] == EnemyCell && !Blue[Cell]; }
};

// An empty view of a fresh board: land, lakes, full counters.
TView BlankView(TSide Side);

// Reads what the running game's window shows.
TView ReadView(TSide Side);

}  // namespace bot
