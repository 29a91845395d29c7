// The hard level searches over what it cannot see. It draws positions of
// the hidden kinds that fit all it knows, plays each candidate action on
// every drawn position by the combat rules, lets the opponent answer with
// the attack that would hurt most, and keeps the action with the best
// average, plus the normal player's pull towards the next targets.
#include <algorithm>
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
constexpr double ReplyWeight = 0.45;
constexpr double LaterWeight = 0.2;
// What we win back after the opponent's attack counts less: the opponent
// may see it coming, and we do not know its kinds as the drawn position does.
constexpr double RecaptureShare = 0.7;
// An opponent rarely knows which of our pieces is the flag.
constexpr double FlagReplyShare = 0.5;
// A game that ends because one side cannot move is a draw: worse than
// playing on for the win.
constexpr double DrawWorth = -40;

// One drawn position: both sides' kinds.
struct TBoard {
  std::array<char, BoardSize> Ours{};
  TKinds Theirs{};
  int OurMovers = 0;
  int TheirMovers = 0;
};

class TSearch {
public:
  TSearch(const TView& View, const TMemory& Memory) : FView(View), FMemory(Memory), FSmart(View, Memory) {}

  // What the action is worth on this drawn position.
  double Play(const TAction& Action, TBoard Board) const;
  double Positional(const TAction& Action) const { return FSmart.Positional(Action); }
  double Score(const TAction& Action) const { return FSmart.Score(Action); }

private:
  double Exposure(const TBoard& Board) const;
  double WorstAttackOn(const TBoard& Board, int Target) const;
  bool TheyCanMove(const TBoard& Board) const;
  double Recapture(const TBoard& Board, int Cell) const;
  double AttackGain(char Ours, char Theirs) const;
  double ReplyGain(char Theirs, char Ours) const;
  bool Free(const TBoard& Board, int Cell) const {
    return !Board.Ours[Cell] && !Board.Theirs[Cell] && FView.Cells[Cell] != LakeCell;
  }

  const TView& FView;
  const TMemory& FMemory;
  TSmart FSmart;
};

double TSearch::Play(const TAction& Action, TBoard Board) const {
  const char Ours = Board.Ours[Action.From];
  double Value = 0;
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
      case TOutcome::FlagTaken: return FSmart.FlagWorth();
      case TOutcome::AttackerWins:
        Value += FSmart.TheirWorth(Theirs) + FSmart.Guarding(Action.Target);
        Remove(false, Action.Target);
        break;
      case TOutcome::BothRemoved:
        Value += FSmart.TheirWorth(Theirs) + FSmart.Guarding(Action.Target) - FSmart.OurWorth(Ours);
        Remove(false, Action.Target);
        Remove(true, Action.To);
        break;
      case TOutcome::AttackerRemoved:
        // What we learn of a piece not seen before is worth a little.
        if (!FMemory.Notes[Action.Target].Kind) Value += 0.3 + 0.12 * FSmart.TheirWorth(Theirs);
        Value -= FSmart.OurWorth(Ours);
        Remove(true, Action.To);
        break;
    }
    if (Board.OurMovers == 0 || !TheyCanMove(Board)) return Value + DrawWorth;
  }
  return Value - Exposure(Board);
}

double TSearch::AttackGain(char Ours, char Theirs) const {
  switch (AttackOutcome(static_cast<unsigned char>(Ours), static_cast<unsigned char>(Theirs))) {
    case TOutcome::FlagTaken: return FSmart.FlagWorth();
    case TOutcome::AttackerWins: return FSmart.TheirWorth(Theirs);
    case TOutcome::BothRemoved: return FSmart.TheirWorth(Theirs) - FSmart.OurWorth(Ours);
    case TOutcome::AttackerRemoved: break;
  }
  return -FSmart.OurWorth(Ours);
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
    case TOutcome::AttackerWins: return FSmart.OurWorth(Ours);
    case TOutcome::BothRemoved: return FSmart.OurWorth(Ours) - FSmart.TheirWorth(Theirs);
    case TOutcome::AttackerRemoved: break;
  }
  return -FSmart.TheirWorth(Theirs);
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

// The normal player's best few, in its order.
std::vector<TAction> Shortlist(const TSearch& Search, std::vector<TAction> Actions) {
  std::vector<std::pair<double, std::size_t>> Scored;
  for (std::size_t i = 0; i < Actions.size(); ++i) Scored.emplace_back(-Search.Score(Actions[i]), i);
  std::ranges::stable_sort(Scored);
  std::vector<TAction> Short;
  for (std::size_t i = 0; i < Scored.size() && int(i) < MaxCandidates; ++i) Short.push_back(Actions[Scored[i].second]);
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
  Actions = Shortlist(Search, std::move(Actions));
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
  for (const TAction& Action : Actions) Pulls.push_back(Search.Positional(Action));
  int Drawn = 0;
  while (Drawn < Samples) {
    for (int b = 0; b < Batch; ++b, ++Drawn) {
      Board.Theirs = Sampler.Draw(Rng);
      Board.TheirMovers = int(std::ranges::count_if(Board.Theirs, IsMovable));
      for (std::size_t a = 0; a < Actions.size(); ++a) {
        const double Value = Search.Play(Actions[a], Board);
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
