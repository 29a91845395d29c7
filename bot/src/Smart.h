#pragma once
// The normal player's judgement of an action: an expected gain in piece
// worth over what the hidden pieces may be, less what the moved piece risks
// on its new cell, plus a pull towards the pieces worth attacking next. The
// easy level uses it carelessly, the hard level takes its worths and pull.
#include <array>
#include <optional>
#include <vector>

#include "bot/Actions.h"
#include "bot/Memory.h"
#include "bot/Strategy.h"
#include "bot/View.h"
#include "game/PieceKinds.h"

namespace bot {

// Kinds are counted in the legend's order.
inline constexpr int KindCount = int(PieceKinds.size());

// A symbol that names no kind counts as a flag: it neither moves nor fights.
int KindOf(char Symbol);
char SymbolOf(int Kind);

class TSmart {
public:
  // A careless judge forgets what it saw and ignores what may attack it.
  // A piece worth more than a miner that a minefield beats counts only
  // DearFlagShare of a flag it may find among the pieces that never moved.
  TSmart(const TView& View, const TMemory& Memory, bool Careless = false, double DearFlagShare = 1.0);

  double Score(const TAction& Action) const;
  // The part of the score that looks past this turn: the pull towards
  // targets, the drift forward and the dislike of stepping straight back.
  double Positional(const TAction& Action) const;

  double OurWorth(char Symbol) const { return FOurWorth[KindOf(Symbol)]; }
  double TheirWorth(char Symbol) const { return FTheirWorth[KindOf(Symbol)]; }
  double FlagWorth() const { return FFlagWorth; }
  // The share of the flag's worth that our piece counts for taking it on Enemy.
  double FlagShare(char Ours, int Enemy) const;
  // The opponent's pieces that may move, by the counters.
  int TheirMovable() const { return FTheirMovable; }
  // What taking the piece on Enemy is worth beyond its kind for keeping it
  // from our flag.
  double Guarding(int Enemy) const;

private:
  using TBelief = std::array<double, KindCount>;

  void Believe(const TMemory& Memory);
  void Value();
  void Distances(int Enemy);
  double AttackGain(char Ours, int Enemy) const;
  double WinChance(char Ours, int Enemy) const;
  double Threat(char Ours, int Cell, int Vacated, int Removed) const;
  double Potential(char Ours, int Cell) const;
  int StepsTo(int Enemy, int Cell) const;
  int FlagDistanceOf(int Cell) const;
  bool Open(int Cell, int Vacated) const { return FView.IsFree(Cell) || Cell == Vacated; }

  const TView& FView;
  const TMemory& FMemory;
  bool FCareless;
  double FDearFlagShare;
  std::array<TBelief, BoardSize> FBelief{};
  std::array<bool, BoardSize> FKnown{};
  std::array<double, KindCount> FOurWorth{};
  std::array<double, KindCount> FTheirWorth{};
  int FTheirMovable = 0;
  double FFlagWorth = 0;
  int FOurFlag = -1;
  std::vector<int> FEnemies;
  std::array<std::array<int, BoardSize>, BoardSize> FSteps{};
  // Attack gains by our kind and enemy cell, as they are first needed.
  mutable std::array<std::array<double, BoardSize>, KindCount> FGains;
};

// The best scored of the candidates, ties broken by a little noise.
std::optional<TAction> Judge(const TView& View, const TMemory& Memory, TRng& Rng, bool Careless, double Noise);

// Our pieces that the game counts as able to move: a rank with a cell
// beside it, corners included, that holds none of our pieces.
int FreeMovers(const TView& View);

// The opponent's pieces of the kinds that move, by the counters.
int EnemyMovers(const TView& View);

// The actions worth weighing: every legal one but a pair of steps played
// twice already, and an attack that may cost our last piece that can move.
std::vector<TAction> Candidates(const TView& View, const TMemory& Memory);

// Every legal action but an attack that may cost our last piece that can
// move, unless nothing else is left; even the baselines keep to it.
std::vector<TAction> Playable(const TView& View, const TMemory& Memory);

}  // namespace bot
