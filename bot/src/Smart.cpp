#include "Smart.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <deque>
#include <limits>

#include "bot/Strategy.h"
#include "game/Combat.h"
#include "game/Geometry.h"

namespace bot {

namespace {

constexpr int Mine = KindIndex('M');
constexpr int Flag = KindIndex('V');

bool Movable(int Kind) { return IsMovable(SymbolOf(Kind)); }

// What a piece is worth in play, by kind.
struct TWorth {
  char Symbol;
  double Worth;
};
constexpr TWorth BaseWorths[] = {{'1', 4.0}, {'2', 2.5}, {'3', 1.2},  {'4', 2.0}, {'5', 3.0}, {'6', 4.5},
                                 {'7', 6.0}, {'8', 8.0}, {'9', 10.0}, {'M', 1.0}, {'V', 0.0}};
constexpr double BaseFlagWorth = 120;
// Taking the opponent's last movable piece ends the game as a draw.
constexpr double LastPieceWorth = -40;
// How likely an opponent is to take an attack that wins for him.
constexpr double Aggression = 0.7;
constexpr double Pull = 0.6;
constexpr double Decay = 0.8;
constexpr int Far = 1000;
// With this few pieces that can move, each of them keeps the game from a draw.
constexpr int FewMovers = 2;
constexpr double LastMoverWorth = 30;

}  // namespace

int KindOf(char Symbol) {
  const int Kind = KindIndex(static_cast<unsigned char>(Symbol));
  return Kind < 0 ? Flag : Kind;
}

char SymbolOf(int Kind) { return PieceKinds[std::size_t(Kind)].Symbol; }

TSmart::TSmart(const TView& View, const TMemory& Memory, bool Careless, double DearFlagShare)
    : FView(View), FMemory(Memory), FCareless(Careless), FDearFlagShare(DearFlagShare) {
  // A careless judge treats every "x" as if it had never seen it act.
  Believe(Careless ? TMemory{} : Memory);
  Value();
  for (int i = 0; i < int(BoardSize); ++i)
    if (FView.Cells[i] == EnemyCell)
      FEnemies.push_back(i);
    else if (FView.Cells[i] == 'V')
      FOurFlag = i;
  for (const int e : FEnemies) Distances(e);
  for (auto& Row : FGains) Row.fill(std::numeric_limits<double>::quiet_NaN());
}

// What each "x" may be: the counters less the kinds already known, a moved
// piece no minefield or flag, a piece that beat ours at least one higher.
void TSmart::Believe(const TMemory& Memory) {
  std::array<double, KindCount> Pool{};
  for (int k = 0; k < KindCount; ++k) Pool[k] = FView.EnemyLeft(SymbolOf(k));
  int MovedUnknown = 0;
  for (int i = 0; i < int(BoardSize); ++i) {
    if (FView.Cells[i] != EnemyCell) continue;
    const TEnemyNote& Note = Memory.Notes[i];
    if (Note.Kind)
      Pool[KindOf(Note.Kind)] = std::max(0.0, Pool[KindOf(Note.Kind)] - 1);
    else if (Note.Moved)
      ++MovedUnknown;
  }
  double MovablePool = 0;
  for (int k = 0; k < KindCount; ++k)
    if (Movable(k)) MovablePool += Pool[k];
  const double Share = MovablePool > 0 ? std::max(0.0, MovablePool - MovedUnknown) / MovablePool : 0;
  for (int i = 0; i < int(BoardSize); ++i) {
    if (FView.Cells[i] != EnemyCell) continue;
    const TEnemyNote& Note = Memory.Notes[i];
    TBelief& Belief = FBelief[i];
    if (Note.Kind) {
      Belief[KindOf(Note.Kind)] = 1;
      FKnown[i] = true;
      continue;
    }
    for (int k = 0; k < KindCount; ++k) {
      if (Movable(k))
        Belief[k] = Pool[k] * (Note.Moved ? 1.0 : Share);
      else
        Belief[k] = Note.Moved ? 0 : Pool[k];
      if (Note.MinRank && SymbolOf(k) < Note.MinRank) Belief[k] = 0;
    }
    // A flag is mostly kept at the back, behind minefields: a piece beside a
    // known minefield is suspect.
    constexpr std::array<double, HomeRowCount> FlagAtDepth = {2.0, 1.3, 0.7, 0.35};
    const int Depth = BoardRows - 1 - DepthOf(FView.Side, RowOf(i));
    Belief[Flag] *= Depth < HomeRowCount ? FlagAtDepth[Depth] : 0.2;
    for (const int n : SideNeighbours(i))
      if (FView.Cells[n] == EnemyCell && Memory.Notes[n].Kind == 'M') {
        Belief[Flag] *= 3;
        break;
      }
    double Total = 0;
    for (const double p : Belief) Total += p;
    if (Total <= 0) {  // what we saw does not fit the counters: anything left
      for (int k = 0; k < KindCount; ++k) Belief[k] = FView.EnemyLeft(SymbolOf(k)) > 0 ? 1 : 0;
      Total = 0;
      for (const double p : Belief) Total += p;
      if (Total <= 0) continue;
    }
    for (double& p : Belief) p /= Total;
  }
}

void TSmart::Value() {
  for (const auto& [Symbol, Worth] : BaseWorths) FOurWorth[KindOf(Symbol)] = FTheirWorth[KindOf(Symbol)] = Worth;
  int OurMiners = 0;
  for (const char c : FView.Cells) OurMiners += c == '2';
  // Miners are what minefields yield to; the spy is only worth the marshal.
  if (FView.EnemyLeft('M') > 0 && OurMiners <= 2) FOurWorth[KindOf('2')] = 4.5;
  if (FView.EnemyLeft('9') == 0) FOurWorth[KindOf('1')] = 1.0;
  if (FreeMovers(FView) <= FewMovers)
    for (int k = 0; k < KindCount; ++k)
      if (Movable(k)) FOurWorth[k] += LastMoverWorth;
  FTheirMovable = EnemyMovers(FView);
  // The fewer pieces the opponent can still move, the sooner a draw: hurry.
  FFlagWorth = BaseFlagWorth * (FTheirMovable <= 8 ? 2.5 : FTheirMovable <= 16 ? 1.5 : 1.0);
}

// Steps a piece needs to stand beside the enemy, over empty land.
void TSmart::Distances(int Enemy) {
  std::array<int, BoardSize>& Steps = FSteps[Enemy];
  Steps.fill(Far);
  std::deque<int> Queue;
  for (const int n : SideNeighbours(Enemy))
    if (FView.IsFree(n)) {
      Steps[n] = 0;
      Queue.push_back(n);
    }
  while (!Queue.empty()) {
    const int c = Queue.front();
    Queue.pop_front();
    for (const int n : AllNeighbours(c))
      if (FView.IsFree(n) && Steps[n] == Far) {
        Steps[n] = Steps[c] + 1;
        Queue.push_back(n);
      }
  }
}

int TSmart::StepsTo(int Enemy, int Cell) const {
  if (SideBySide(Enemy, Cell)) return 0;
  if (FView.IsFree(Cell)) return FSteps[Enemy][Cell];
  int Best = Far;
  for (const int n : AllNeighbours(Cell))
    if (FView.IsFree(n)) Best = std::min(Best, FSteps[Enemy][n] + 1);
  return Best;
}

int TSmart::FlagDistanceOf(int Cell) const { return FOurFlag < 0 ? Far : KingSteps(Cell, FOurFlag); }

double TSmart::Guarding(int Enemy) const {
  // A hidden piece that comes near our flag is worth stopping, the more the nearer.
  constexpr double ByDistance[] = {0, 12, 6, 2};
  const int Distance = FlagDistanceOf(Enemy);
  return Distance < int(std::size(ByDistance)) ? ByDistance[Distance] : 0;
}

double TSmart::AttackGain(char Ours, int Enemy) const {
  const int a = KindOf(Ours);
  const TBelief& Belief = FBelief[Enemy];
  const int FlagDistance = FlagDistanceOf(Enemy);
  const double NearFlag = Guarding(Enemy);
  double Gain = 0;
  for (int k = 0; k < KindCount; ++k) {
    const double p = Belief[k];
    if (p <= 0) continue;
    double Taken = FTheirWorth[k] + NearFlag;
    // A minefield we know of guards something: clearing it opens the way.
    if (k == Mine && FKnown[Enemy]) Taken = 2.5;
    // Without movable pieces the opponent's game ends in a draw: his flag
    // first, unless his last piece is about to take ours.
    if (Movable(k) && FTheirMovable <= 1) Taken = FlagDistance <= 2 ? NearFlag : LastPieceWorth;
    if (Movable(k) && FTheirMovable == 2) Taken = std::min(Taken, 0.0);
    const double Seen = FKnown[Enemy] ? 0 : 0.3 + 0.12 * FTheirWorth[k];
    switch (AttackOutcome(static_cast<unsigned char>(Ours), static_cast<unsigned char>(SymbolOf(k)))) {
      case TOutcome::FlagTaken: Gain += p * FlagShare(Ours, Enemy) * FFlagWorth; break;
      case TOutcome::AttackerWins: Gain += p * Taken; break;
      case TOutcome::BothRemoved: Gain += p * (Taken - FOurWorth[a]); break;
      case TOutcome::AttackerRemoved: Gain += p * (Seen - FOurWorth[a]); break;
    }
  }
  return Gain;
}

double TSmart::FlagShare(char Ours, int Enemy) const {
  const bool Dear = Ours != '2' && OurWorth(Ours) > OurWorth('2');
  const bool Unseen = !FMemory.Notes[Enemy].Kind && !FMemory.Notes[Enemy].Moved;
  return Dear && Unseen ? FDearFlagShare : 1.0;
}

double TSmart::WinChance(char Ours, int Enemy) const {
  double p = 0;
  for (int k = 0; k < KindCount; ++k)
    if (AttackOutcome(static_cast<unsigned char>(Ours), static_cast<unsigned char>(SymbolOf(k))) ==
        TOutcome::AttackerWins)
      p += FBelief[Enemy][k];
  return p;
}

// What our piece on Cell may expect to lose to an attack next turn: from an
// "x" beside it, one a step away, or a scout that runs up a line.
double TSmart::Threat(char Ours, int Cell, int Vacated, int Removed) const {
  if (FCareless) return 0;
  const auto Beats = [&](int Enemy, bool ScoutOnly) {
    double p = 0;
    for (int k = 0; k < KindCount; ++k) {
      if (!Movable(k) || (ScoutOnly && SymbolOf(k) != '3')) continue;
      const TOutcome Outcome = AttackOutcome(static_cast<unsigned char>(SymbolOf(k)), static_cast<unsigned char>(Ours));
      if (Outcome == TOutcome::AttackerWins) p += FBelief[Enemy][k];
      if (Outcome == TOutcome::BothRemoved) p += 0.5 * FBelief[Enemy][k];
    }
    return p;
  };
  const auto IsEnemy = [&](int i) { return i != Removed && FView.Cells[i] == EnemyCell; };
  double Worst = 0;
  for (int dr = -2; dr <= 2; ++dr)
    for (int dc = -2; dc <= 2; ++dc) {
      const int r = RowOf(Cell) + dr;
      const int c = ColOf(Cell) + dc;
      if (!OnBoard(r, c) || !IsEnemy(CellIndex(r, c))) continue;
      const int e = CellIndex(r, c);
      bool Reaches = SideBySide(e, Cell);
      for (const int n : AllNeighbours(e))
        if (!Reaches && n != Cell && Open(n, Vacated) && SideBySide(n, Cell)) Reaches = true;
      if (Reaches) Worst = std::max(Worst, Beats(e, false));
    }
  // Only a scout's run reaches farther, and a scout beats no more than a "3".
  if (Ours <= '3')
    for (const int n : SideNeighbours(Cell)) {
      if (!Open(n, Vacated)) continue;
      for (const TStep Step : SideSteps) {
        for (int r = RowOf(n) + Step.Rows, c = ColOf(n) + Step.Cols; OnBoard(r, c); r += Step.Rows, c += Step.Cols) {
          const int i = CellIndex(r, c);
          if (IsEnemy(i)) {
            Worst = std::max(Worst, Beats(i, true));
            break;
          }
          const bool Passable = FView.Cells[i] == EmptyCell || FView.Cells[i] == LakeCell || i == Vacated;
          if (!Passable || i == Cell) break;
        }
      }
    }
  return Aggression * Worst * FOurWorth[KindOf(Ours)];
}

// The pull of the best target in reach, weaker the more steps it takes.
double TSmart::Potential(char Ours, int Cell) const {
  double Best = 0;
  for (const int e : FEnemies) {
    double& Gain = FGains[KindOf(Ours)][e];
    if (std::isnan(Gain)) Gain = AttackGain(Ours, e);
    if (Gain <= 0) continue;
    const int Steps = StepsTo(e, Cell);
    if (Steps < Far) Best = std::max(Best, Gain * std::pow(Decay, Steps));
  }
  return Best;
}

double TSmart::Score(const TAction& Action) const {
  const char Ours = FView.Cells[Action.From];
  const int Vacated = Action.Moves() ? Action.From : -1;
  double Score = Threat(Ours, Action.From, -1, -1) + Positional(Action);
  if (Action.Attacks()) {
    Score += AttackGain(Ours, Action.Target);
    Score -= WinChance(Ours, Action.Target) * Threat(Ours, Action.To, Vacated, Action.Target);
  } else {
    Score -= Threat(Ours, Action.To, Vacated, -1);
  }
  return Score;
}

double TSmart::Positional(const TAction& Action) const {
  if (!Action.Moves()) return 0;
  const char Ours = FView.Cells[Action.From];
  double Score = Pull * (Potential(Ours, Action.To) - Potential(Ours, Action.From));
  Score += 0.02 * (DepthOf(FView.Side, RowOf(Action.To)) - DepthOf(FView.Side, RowOf(Action.From)));
  if (!FMemory.Steps.empty() && FMemory.Steps.back() == std::pair(Action.To, Action.From)) Score -= 0.4;
  return Score;
}

std::optional<TAction> Judge(const TView& View, const TMemory& Memory, TRng& Rng, bool Careless, double Noise) {
  const std::vector<TAction> Actions = Candidates(View, Memory);
  if (Actions.empty()) return std::nullopt;
  const TSmart Smart(View, Memory, Careless);
  std::uniform_real_distribution<double> Jitter(0, Noise);
  std::optional<TAction> Best;
  double BestScore = -std::numeric_limits<double>::infinity();
  for (const TAction& Action : Actions) {
    const double Score = Smart.Score(Action) + Jitter(Rng);
    if (Score > BestScore) {
      BestScore = Score;
      Best = Action;
    }
  }
  return Best;
}

std::optional<TAction> DecideNormal(const TView& View, const TMemory& Memory, TRng& Rng) {
  return Judge(View, Memory, Rng, false, 0.02);
}

}  // namespace bot
