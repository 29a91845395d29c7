#pragma once
// What a person remembers between turns: the kinds seen during his own
// attacks, which hidden pieces have moved (so they are no minefield or flag),
// what an enemy piece must at least be after it took one of ours, and his own
// moves. Pieces are followed from cell to cell by comparing what the window
// showed before and after the opponent's turn.
#include <array>
#include <utility>
#include <vector>

#include "bot/Actions.h"
#include "bot/View.h"

namespace bot {

struct TEnemyNote {
  char Kind = 0;  // seen or deduced symbol, 0 when unknown
  bool Moved = false;
  char MinRank = 0;  // it beat one of ours: at least this symbol ("1" to "9")
  bool operator==(const TEnemyNote&) const = default;
};

class TMemory {
public:
  // Notes about the "x" on each cell; meaningless elsewhere.
  std::array<TEnemyNote, BoardSize> Notes{};
  // Our own steps, in order (an attack without a step is none).
  std::vector<std::pair<int, int>> Steps;

  // The opponent's setup is in view and nobody has moved yet.
  void Start(const TView& Now);
  // The opponent's turn is over and Now is our view at the start of ours.
  void OpponentPlayed(const TView& Now);
  // During our attack the attacked cell showed Kind.
  void Revealed(int Cell, char Kind);
  // Our turn ended with Action; Now is the view afterwards.
  void OwnTurnEnded(const TAction& Action, const TView& Now);

  // How often our steps A then B followed each other.
  int PairCount(std::pair<int, int> A, std::pair<int, int> B) const;
  bool Remembers() const { return FHasLast; }

private:
  void Forget(const TView& Now);

  std::array<char, BoardSize> FLast{};
  bool FHasLast = false;
  int FRevealedCell = -1;
  char FRevealedKind = 0;
};

}  // namespace bot
