// The hard level searches over what it cannot see. It draws positions of
// the hidden kinds that fit all it knows, plays each candidate action on
// every drawn position by the combat rules, lets the opponent answer with
// the attack that would hurt most, counts the pieces a few turns from our
// flag, and keeps the action with the best average, plus the normal
// player's pull towards the next targets and a pull of defenders towards
// pieces on their way to our flag. Games are decided late, when a miner
// clears the last minefield by a flag: so it keeps guards by its own flag,
// holds its last miners dear, and sets out for the drawn flags in time.
#include <algorithm>
#include <array>
#include <cmath>

#include "Sampler.h"
#include "Smart.h"
#include "game/Combat.h"

namespace bot {

namespace {

// The normal player's best few are searched; the rest rarely win out.
constexpr int MaxCandidates = 12;
constexpr int MinSamples = 16;
// Evaluations of an action on a drawn position per millisecond, measured
// once in processor time on one core of the development machine: about 460
// with both armies in contact across the middle, fewer where the opponent
// has many attacks to weigh, so that the costliest decisions stay in budget.
constexpr long long EvaluationsPerMs = 350;
constexpr int Batch = 16;
// The search stops early once the leader is this many standard errors ahead.
constexpr double Certain = 3.5;
// An opponent does not always see the attack that hurts most.
constexpr double ReplyWeight = 1.0;
constexpr double LaterWeight = 0.35;
// What we win back after the opponent's attack counts less: the opponent
// may see it coming, and we do not know its kinds as the drawn position does.
constexpr double RecaptureShare = 0.7;
// An opponent rarely knows which of our pieces is the flag.
constexpr double FlagReplyShare = 0.5;
// Any piece takes a flag, but the pieces that never moved are mostly
// minefields: a piece that a minefield beats and that is worth more than a
// miner in play counts only a share of a flag it may find among them, since
// a miner can look there later. The stake on our last miners is no reason to
// throw a captain at a minefield, nor to keep one waiting beside them.
constexpr double DearFlagShare = 0.1;
// With this few pieces that move left to the opponent a draw is near: any
// piece looks for the flag.
constexpr int DrawNear = 3;
// A game that ends because one side cannot move is a draw: worse than
// playing on for the win.
constexpr double DrawWorth = -40;
// An enemy piece two or three turns from taking our flag, as a share of the
// flag's worth: the one-turn threats are the opponent's reply.
constexpr std::array<double, 4> FlagDangerByTurns = {0, 0, 0.12, 0.04};
// Miners are the only way through minefields, and the game drifts towards
// its last few pieces: the fewer of a kind that wins, the more each is worth.
constexpr double MinerStake = 20;
constexpr double MoverStake = 10;
constexpr int Unreachable = 1000;
// How far ahead the defence looks, in the turns an enemy piece needs to take
// our flag, and how much a defender's step towards it counts.
constexpr int DefenceTurns = 8;
constexpr double DefenceShare = 0.5;
constexpr double DefenceDecay = 0.8;
// A kind seen is worth a little in itself, and a share of what we may take
// once we know it: the opponent may move it away first.
constexpr double SeenWorth = 0.3;
constexpr double ProbeShare = 0.6;
// A piece that stays by our flag stops the miners that come for it late
// in the game: the first such guard is worth much, a second less. Only a
// kind that beats the usual raider counts.
constexpr double FirstGuard = 25;
constexpr double SecondGuard = 10;
constexpr int GuardReach = 2;
constexpr char GuardMin = '5';
constexpr char GuardMax = '8';

// A flag is found by the piece that reaches it first: on each drawn
// position, each turn our nearest piece saves on its road to the drawn flag
// counts, up to a road longer than most. The fewer pieces the opponent has
// left that move, the sooner the game may end in a draw: the more it counts.
constexpr double ReachStep = 1.0;
constexpr int ReachHorizon = 25;
constexpr int ReachUrgentBelow = 16;

// One drawn position: both sides' kinds.
struct TBoard {
  std::array<char, BoardSize> Ours{};
  TKinds Theirs{};
  int OurMovers = 0;
  int TheirMovers = 0;
};

// Turns a piece on each cell needs to take a piece that stands on one cell,
// as a miner and as any other.
struct TRoads {
  std::array<int, BoardSize> Miner{};
  std::array<int, BoardSize> Other{};
  int Of(char Piece, int Cell) const { return Piece == '2' ? Miner[Cell] : Other[Cell]; }
};

// Steps to a cell beside Goal, where entering a cell costs what Cost says;
// the step onto the goal's side and the attack share a turn. Cells are
// taken nearest first from a bucket per distance: a cost is 1 or 2, so
// three buckets in turn hold all that is still open. Searched once for each
// drawn position, so nothing here is allocated.
void TurnsBeside(int Goal, const std::array<int, BoardSize>& Cost, std::array<int, BoardSize>& Turns) {
  std::array<int, BoardSize> Steps;
  Steps.fill(Unreachable);
  std::array<std::array<int, BoardSize>, 3> Bucket;
  std::array<std::size_t, 3> Filled{};
  const auto Arrive = [&](int Cell, int Distance) {
    if (Distance >= Steps[Cell]) return;
    Steps[Cell] = Distance;
    const auto b = std::size_t(Distance % 3);
    Bucket[b][Filled[b]++] = Cell;
  };
  for (const int n : SideNeighbours(Goal))
    if (Cost[n] < Unreachable) Arrive(n, 0);
  for (int Distance = 0; Filled[0] + Filled[1] + Filled[2] > 0; ++Distance) {
    const auto b = std::size_t(Distance % 3);
    // Cells reached again at a shorter distance stand in an earlier bucket too.
    for (std::size_t i = 0; i < Filled[b]; ++i) {
      const int c = Bucket[b][i];
      if (Steps[c] != Distance || Cost[c] >= Unreachable) continue;
      for (const int n : AllNeighbours(c))
        if (!IsLake(RowOf(n), ColOf(n))) Arrive(n, Distance + Cost[c]);
    }
    Filled[b] = 0;
  }
  for (int i = 0; i < int(BoardSize); ++i) Turns[i] = Steps[i] >= Unreachable ? Unreachable : std::max(1, Steps[i]);
}

class TSearch {
public:
  TSearch(const TView& View, const TMemory& Memory);

  // What the action is worth on this drawn position, whose roads to the
  // drawn flag are given.
  double Play(const TAction& Action, TBoard Board, const TRoads& Roads) const;
  TRoads RoadsToTheirFlag(const TBoard& Board) const;
  double Reach(const TBoard& Board, const TRoads& Roads, int Winner = -1, int Cleared = -1) const;
  double Positional(const TAction& Action) const { return FSmart.Positional(Action) + Defence(Action); }
  double Score(const TAction& Action) const { return FSmart.Score(Action) + Defence(Action); }
  int TheirMovable() const { return FSmart.TheirMovable(); }

private:
  double Exposure(const TBoard& Board) const;
  double WorstAttackOn(const TBoard& Board, int Target) const;
  bool TheyCanMove(const TBoard& Board) const;
  double Recapture(const TBoard& Board, int Cell) const;
  double AttackGain(char Ours, char Theirs) const;
  double ReplyGain(char Theirs, char Ours) const;
  double FlagDanger(const TBoard& Board) const;
  double Guards(const TBoard& Board) const;
  double Defence(const TAction& Action) const;
  void FlagDistances(bool Miner, std::array<int, BoardSize>& Turns) const;
  double OurWorth(char Symbol) const { return FOurWorth[KindOf(Symbol)]; }
  double TheirWorth(char Symbol) const { return FTheirWorth[KindOf(Symbol)]; }
  bool Free(const TBoard& Board, int Cell) const {
    return !Board.Ours[Cell] && !Board.Theirs[Cell] && FView.Cells[Cell] != LakeCell;
  }

  const TView& FView;
  const TMemory& FMemory;
  TSmart FSmart;
  std::array<double, KindCount> FOurWorth{};
  std::array<double, KindCount> FTheirWorth{};
  int FOurFlag = -1;
  // Turns a piece on each cell needs to take our flag, as a miner and as any other.
  std::array<int, BoardSize> FMinerTurns{};
  std::array<int, BoardSize> FOtherTurns{};
  struct TThreat {
    int Cell;
    double Weight;
  };
  std::vector<TThreat> FThreats;  // enemy pieces on their way to our flag
};

TSearch::TSearch(const TView& View, const TMemory& Memory)
    : FView(View), FMemory(Memory), FSmart(View, Memory, false, EnemyMovers(View) <= DrawNear ? 1.0 : DearFlagShare) {
  int OurMiners = 0, OurMovers = 0;
  for (int i = 0; i < int(BoardSize); ++i) {
    OurMiners += View.Cells[i] == '2';
    OurMovers += View.IsOwnMovable(i);
    if (View.Cells[i] == 'V') FOurFlag = i;
  }
  bool FlagWalled = false;
  if (FOurFlag >= 0)
    for (const int n : SideNeighbours(FOurFlag)) FlagWalled |= View.Cells[n] == 'M';
  for (int k = 0; k < KindCount; ++k) {
    const char Symbol = SymbolOf(k);
    FOurWorth[k] = FSmart.OurWorth(Symbol) + (IsMovable(Symbol) ? MoverStake / std::max(1, OurMovers) : 0);
    FTheirWorth[k] = FSmart.TheirWorth(Symbol);
  }
  if (View.EnemyLeft('M') > 0) FOurWorth[KindOf('2')] += MinerStake / std::max(1, OurMiners);
  if (FlagWalled) FTheirWorth[KindOf('2')] += MinerStake / std::max(1, View.EnemyLeft('2'));
  FlagDistances(true, FMinerTurns);
  FlagDistances(false, FOtherTurns);
  // A piece that has moved may be a miner, as likely as the counters say.
  const int TheirMovable = FSmart.TheirMovable();
  const double MinerChance = TheirMovable ? double(View.EnemyLeft('2')) / TheirMovable : 0;
  for (int i = 0; i < int(BoardSize); ++i) {
    const TEnemyNote& Note = Memory.Notes[i];
    if (View.Cells[i] != EnemyCell || !(Note.Moved || IsMovable(Note.Kind))) continue;
    const double Chance = Note.Kind ? 1.0 : MinerChance;
    const int Turns = !Note.Kind || Note.Kind == '2' ? FMinerTurns[i] : FOtherTurns[i];
    if (Turns <= DefenceTurns)
      FThreats.push_back({i, DefenceShare * Chance * FSmart.FlagWorth() * std::pow(DefenceDecay, Turns - 1)});
  }
}

// The pull of our pieces that beat a miner towards the pieces on their way
// to our flag: a defender must be near before the last minefield falls.
double TSearch::Defence(const TAction& Action) const {
  if (!Action.Moves() || FView.Cells[Action.From] < '3') return 0;
  const auto Near = [](int From, int To) { return std::pow(DefenceDecay, KingSteps(From, To)); };
  double Pull = 0;
  for (const TThreat& Threat : FThreats)
    Pull += Threat.Weight * (Near(Action.To, Threat.Cell) - Near(Action.From, Threat.Cell));
  return Pull;
}

// Steps to a cell beside our flag, over land and our pieces that may move
// away; a minefield stops all but a miner, which spends a turn to clear it.
void TSearch::FlagDistances(bool Miner, std::array<int, BoardSize>& Turns) const {
  Turns.fill(Unreachable);
  if (FOurFlag < 0) return;
  std::array<int, BoardSize> Cost{};
  for (int i = 0; i < int(BoardSize); ++i)
    Cost[i] = FView.Cells[i] == LakeCell || FView.Cells[i] == 'V' ? Unreachable
              : FView.Cells[i] == 'M'                             ? (Miner ? 2 : Unreachable)
                                                                  : 1;
  TurnsBeside(FOurFlag, Cost, Turns);
}

// The same roads to the flag of a drawn position: their minefields as ours
// are above, and any other piece of theirs in the way to be beaten first.
TRoads TSearch::RoadsToTheirFlag(const TBoard& Board) const {
  TRoads Roads;
  Roads.Miner.fill(Unreachable);
  Roads.Other.fill(Unreachable);
  const auto Flag = std::ranges::find(Board.Theirs, 'V');
  if (Flag == Board.Theirs.end()) return Roads;
  for (const bool Miner : {true, false}) {
    std::array<int, BoardSize> Cost{};
    for (int i = 0; i < int(BoardSize); ++i) {
      const char Theirs = Board.Theirs[i];
      Cost[i] = FView.Cells[i] == LakeCell || Theirs == 'V' ? Unreachable
                : Theirs == 'M'                             ? (Miner ? 2 : Unreachable)
                : Theirs                                    ? 2
                                                            : 1;
    }
    TurnsBeside(int(Flag - Board.Theirs.begin()), Cost, Miner ? Roads.Miner : Roads.Other);
  }
  return Roads;
}

// What the road of our nearest piece to the drawn flag is worth.
// A piece that has just beaten the one on Cleared may go on through that
// cell, which the roads still count as held.
double TSearch::Reach(const TBoard& Board, const TRoads& Roads, int Winner, int Cleared) const {
  int Nearest = ReachHorizon;
  for (int Cell = 0; Cell < int(BoardSize); ++Cell) {
    const char Ours = Board.Ours[Cell];
    if (!IsMovable(Ours)) continue;
    Nearest = std::min(Nearest, Roads.Of(Ours, Cell));
    if (Cell == Winner) Nearest = std::min(Nearest, Roads.Of(Ours, Cleared) + 1);
  }
  const double Urgency = double(MovableCount) / std::max(ReachUrgentBelow, FSmart.TheirMovable());
  return Urgency * ReachStep * (ReachHorizon - Nearest);
}

// The pieces that may take our flag within a few turns, by their drawn kinds.
double TSearch::FlagDanger(const TBoard& Board) const {
  double Danger = 0;
  for (int Cell = 0; Cell < int(BoardSize); ++Cell) {
    const char Theirs = Board.Theirs[Cell];
    if (!IsMovable(Theirs)) continue;
    const int Turns = Theirs == '2' ? FMinerTurns[Cell] : FOtherTurns[Cell];
    if (Turns < int(FlagDangerByTurns.size())) Danger += FlagDangerByTurns[std::size_t(Turns)];
  }
  return Danger * FSmart.FlagWorth();
}

double TSearch::Play(const TAction& Action, TBoard Board, const TRoads& Roads) const {
  const char Ours = Board.Ours[Action.From];
  double Value = 0;
  int Winner = -1;
  if (Action.Moves()) {
    Board.Ours[Action.To] = Ours;
    Board.Ours[Action.From] = 0;
  }
  if (Action.Attacks()) {
    const char Theirs = Board.Theirs[Action.Target];
    const auto Remove = [&](bool Our, int Cell) {
      char& Piece = Our ? Board.Ours[Cell] : Board.Theirs[Cell];
      (Our ? Board.OurMovers : Board.TheirMovers) -= IsMovable(Piece);
      Piece = 0;
    };
    switch (AttackOutcome(static_cast<unsigned char>(Ours), static_cast<unsigned char>(Theirs))) {
      case TOutcome::FlagTaken: return FSmart.FlagShare(Ours, Action.Target) * FSmart.FlagWorth();
      case TOutcome::AttackerWins:
        Value += TheirWorth(Theirs) + FSmart.Guarding(Action.Target);
        Remove(false, Action.Target);
        Winner = Action.To;
        break;
      case TOutcome::BothRemoved:
        Value += TheirWorth(Theirs) + FSmart.Guarding(Action.Target) - OurWorth(Ours);
        Remove(false, Action.Target);
        Remove(true, Action.To);
        break;
      case TOutcome::AttackerRemoved:
        Value -= OurWorth(Ours);
        Remove(true, Action.To);
        // A piece not seen before shows its kind: a probe pays when one of
        // ours that beats it stands by.
        if (!FMemory.Notes[Action.Target].Kind)
          Value += SeenWorth + ProbeShare * std::max(0.0, Recapture(Board, Action.Target));
        break;
    }
  }
  // Also after a step: once the opponent's last piece that moves fell on
  // its own attack, this is our last turn, and only the flag wins it.
  if (Board.OurMovers == 0 || !TheyCanMove(Board)) return Value + DrawWorth;
  const double Road = Reach(Board, Roads, Winner, Action.Target);
  return Value - Exposure(Board) - FlagDanger(Board) + Guards(Board) + Road;
}

// Up to two guards count, each within a king's two steps of our flag.
double TSearch::Guards(const TBoard& Board) const {
  if (FOurFlag < 0) return 0;
  int Count = 0;
  for (int Cell = 0; Cell < int(BoardSize); ++Cell) {
    const char Ours = Board.Ours[Cell];
    if (Ours >= GuardMin && Ours <= GuardMax && KingSteps(Cell, FOurFlag) <= GuardReach) ++Count;
  }
  return (Count >= 1 ? FirstGuard : 0) + (Count >= 2 ? SecondGuard : 0);
}

double TSearch::AttackGain(char Ours, char Theirs) const {
  switch (AttackOutcome(static_cast<unsigned char>(Ours), static_cast<unsigned char>(Theirs))) {
    case TOutcome::FlagTaken: return FSmart.FlagWorth();
    case TOutcome::AttackerWins: return TheirWorth(Theirs);
    case TOutcome::BothRemoved: return TheirWorth(Theirs) - OurWorth(Ours);
    case TOutcome::AttackerRemoved: break;
  }
  return -OurWorth(Ours);
}

// The game's own test: a piece that may move with a cell beside it, corners
// included, that holds none of its side's pieces.
bool TSearch::TheyCanMove(const TBoard& Board) const {
  if (Board.TheirMovers == 0) return false;
  for (int Cell = 0; Cell < int(BoardSize); ++Cell) {
    if (!IsMovable(Board.Theirs[Cell])) continue;
    for (const int n : AllNeighbours(Cell))
      if (!Board.Theirs[n]) return true;
  }
  return false;
}

double TSearch::ReplyGain(char Theirs, char Ours) const {
  if (!IsMovable(Theirs)) return 0;
  switch (AttackOutcome(static_cast<unsigned char>(Theirs), static_cast<unsigned char>(Ours))) {
    case TOutcome::FlagTaken: return FlagReplyShare * FSmart.FlagWorth();
    case TOutcome::AttackerWins: return OurWorth(Ours);
    case TOutcome::BothRemoved: return OurWorth(Ours) - TheirWorth(Theirs);
    case TOutcome::AttackerRemoved: break;
  }
  return -TheirWorth(Theirs);
}

// What the opponent's attacks next turn may cost us: the one that hurts
// most, and less so each other piece left where it can be taken, since it
// may be taken later. An attack counts from beside our piece, after a step
// or after a scout's run, less what we win back when we take the attacker.
double TSearch::Exposure(const TBoard& Board) const {
  double Worst = 0, Sum = 0;
  for (int Cell = 0; Cell < int(BoardSize); ++Cell) {
    if (!Board.Ours[Cell]) continue;
    const double Loss = WorstAttackOn(Board, Cell);
    Worst = std::max(Worst, Loss);
    Sum += Loss;
  }
  return ReplyWeight * Worst + LaterWeight * (Sum - Worst);
}

double TSearch::WorstAttackOn(const TBoard& Board, int Target) const {
  const char Ours = Board.Ours[Target];
  double Worst = 0;
  const auto Weigh = [&](int From, int Stand) {
    const char Theirs = Board.Theirs[From];
    const double Gain = ReplyGain(Theirs, Ours);
    if (Gain <= Worst) return;
    if (Ours == 'V') {
      Worst = Gain;
      return;
    }
    TBoard After = Board;
    After.Theirs[From] = 0;
    After.Theirs[Stand] = Theirs;
    switch (AttackOutcome(static_cast<unsigned char>(Theirs), static_cast<unsigned char>(Ours))) {
      case TOutcome::AttackerWins: After.Ours[Target] = 0; break;
      case TOutcome::BothRemoved: After.Ours[Target] = After.Theirs[Stand] = 0; break;
      default: After.Theirs[Stand] = 0; break;
    }
    Worst = std::max(Worst, Gain - RecaptureShare * std::max(0.0, Recapture(After, Stand)));
  };
  for (const int n : SideNeighbours(Target)) {
    if (IsMovable(Board.Theirs[n])) Weigh(n, n);
    if (!Free(Board, n)) continue;
    for (const int m : AllNeighbours(n))
      if (IsMovable(Board.Theirs[m])) Weigh(m, n);
    for (const TStep Step : SideSteps)
      for (int r = RowOf(n) + Step.Rows, c = ColOf(n) + Step.Cols; OnBoard(r, c); r += Step.Rows, c += Step.Cols) {
        const int i = CellIndex(r, c);
        if (Board.Theirs[i] == '3') Weigh(i, n);
        if (Board.Ours[i] || Board.Theirs[i]) break;
      }
  }
  return Worst;
}

// Our best attack on the piece on Cell, from beside it or after a step.
double TSearch::Recapture(const TBoard& Board, int Cell) const {
  const char Theirs = Board.Theirs[Cell];
  if (!Theirs) return 0;
  double Best = 0;
  for (const int n : SideNeighbours(Cell)) {
    if (IsMovable(Board.Ours[n])) Best = std::max(Best, AttackGain(Board.Ours[n], Theirs));
    if (!Free(Board, n)) continue;
    for (const int m : AllNeighbours(n))
      if (IsMovable(Board.Ours[m])) Best = std::max(Best, AttackGain(Board.Ours[m], Theirs));
  }
  return Best;
}

struct TTally {
  double Sum = 0;
  double Squares = 0;
  double Mean(int n) const { return Sum / n; }
  double Error(int n) const { return std::sqrt(std::max(0.0, Squares / n - Mean(n) * Mean(n)) / n); }
};

// The normal player's best few, in its order, and every attack: the normal
// player undervalues what an attack shows. Once a draw draws near, every
// step of a miner too: the normal player does not see the roads to the
// flag, which only miners may end.
std::vector<TAction> Shortlist(const TSearch& Search, const TView& View, std::vector<TAction> Actions) {
  const bool Race = View.EnemyLeft('M') > 0 && Search.TheirMovable() <= ReachUrgentBelow;
  std::vector<std::pair<double, std::size_t>> Scored;
  for (std::size_t i = 0; i < Actions.size(); ++i) Scored.emplace_back(-Search.Score(Actions[i]), i);
  std::ranges::stable_sort(Scored);
  std::vector<TAction> Short;
  for (std::size_t i = 0; i < Scored.size(); ++i) {
    const TAction& Action = Actions[Scored[i].second];
    if (int(i) < MaxCandidates || Action.Attacks() || (Race && View.Cells[Action.From] == '2')) Short.push_back(Action);
  }
  return Short;
}

// The candidate with the best score so far: its average and its pull.
std::size_t Leader(const std::vector<TTally>& Tallies, const std::vector<double>& Pulls, int n) {
  std::size_t Lead = 0;
  for (std::size_t i = 1; i < Tallies.size(); ++i)
    if (Tallies[i].Mean(n) + Pulls[i] > Tallies[Lead].Mean(n) + Pulls[Lead]) Lead = i;
  return Lead;
}

// Has the leader left every other candidate behind beyond doubt?
bool Settled(const std::vector<TTally>& Tallies, const std::vector<double>& Pulls, int n) {
  const std::size_t Lead = Leader(Tallies, Pulls, n);
  for (std::size_t i = 0; i < Tallies.size(); ++i) {
    if (i == Lead) continue;
    const double Gap = Tallies[Lead].Mean(n) + Pulls[Lead] - Tallies[i].Mean(n) - Pulls[i];
    if (Gap < Certain * std::hypot(Tallies[Lead].Error(n), Tallies[i].Error(n))) return false;
  }
  return true;
}

}  // namespace

std::optional<TAction> DecideHard(const TView& View, const TMemory& Memory, TRng& Rng, int Work) {
  std::vector<TAction> Actions = Candidates(View, Memory);
  if (Actions.size() <= 1) return Actions.empty() ? std::nullopt : std::optional(Actions.front());
  const TSearch Search(View, Memory);
  Actions = Shortlist(Search, View, std::move(Actions));
  const TSampler Sampler(View, Memory);
  TBoard Board;
  for (int i = 0; i < int(BoardSize); ++i)
    if (View.IsOwn(i)) {
      Board.Ours[i] = View.Cells[i];
      Board.OurMovers += IsMovable(View.Cells[i]);
    }
  const int Samples = std::max(MinSamples, Work / int(Actions.size()));
  std::vector<TTally> Tallies(Actions.size());
  std::vector<double> Pulls;
  Pulls.reserve(Actions.size());
  // With the opponent's last few pieces that move, the game ends as a draw
  // within a few turns unless a flag falls: the roads to the drawn flags
  // tell where to go, and the pulls towards other targets hold pieces back.
  const bool Endgame = View.EnemyLeft('M') > 0 && Search.TheirMovable() <= DrawNear;
  for (const TAction& Action : Actions) Pulls.push_back(Endgame ? 0.0 : Search.Positional(Action));
  int Drawn = 0;
  while (Drawn < Samples) {
    for (int b = 0; b < Batch; ++b, ++Drawn) {
      Board.Theirs = Sampler.Draw(Rng);
      Board.TheirMovers = int(std::ranges::count_if(Board.Theirs, IsMovable));
      const TRoads Roads = Search.RoadsToTheirFlag(Board);
      // Where the flag is drawn moves every action's worth alike: taken out,
      // the search settles on fewer positions, and no order changes.
      const double Shared = Search.Reach(Board, Roads);
      for (std::size_t a = 0; a < Actions.size(); ++a) {
        const double Value = Search.Play(Actions[a], Board, Roads) - Shared;
        Tallies[a].Sum += Value;
        Tallies[a].Squares += Value * Value;
      }
    }
    if (Drawn >= 2 * MinSamples && Settled(Tallies, Pulls, Drawn)) break;
  }
  return Actions[Leader(Tallies, Pulls, Drawn)];
}

int SearchWorkFor(int ThinkMs) { return int(std::min<long long>(EvaluationsPerMs * ThinkMs, 1 << 30)); }

}  // namespace bot
