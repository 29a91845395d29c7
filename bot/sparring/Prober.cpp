// The prober: scouts run out to reveal the enemy, the other pieces strike
// only where they are sure to win, and no piece is left where an unknown
// enemy may beat it. The spy waits by the general until the marshal shows.
#include <algorithm>
#include <array>
#include <random>

#include "Pool.h"
#include "game/Combat.h"
#include "game/Unit2.h"

namespace bot::pool {

namespace {

constexpr int KindCount = int(PieceKinds.size());
constexpr int ScoutKind = KindIndex('3');
constexpr int MineKind = KindIndex('M');
constexpr int FlagKind = KindIndex('V');

constexpr char Symbol(int Kind) { return PieceKinds[std::size_t(Kind)].Symbol; }

// What the enemy piece on a cell may be, by legend index.
using TOdds = std::array<double, PieceKinds.size()>;

// ---------------------------------------------------------------- setup

// Kinds planned for the home rows, [depth][column], depth 0 at the back.
using TPlan = std::array<std::array<char, BoardCols>, HomeRowCount>;

constexpr std::array<int, 6> LaneCols = {0, 1, 4, 5, 8, 9};

int Pick(TRng& Rng, int Count) { return std::uniform_int_distribution<int>(0, Count - 1)(Rng); }

// Puts Kind on a free cell at a depth in [Low, High], on an open lane if asked;
// with no such cell left, anywhere free.
void PlaceSomewhere(TPlan& Plan, char Kind, int Low, int High, TRng& Rng, bool LanesOnly = false) {
  std::vector<std::pair<int, int>> Free;
  for (int d = Low; d <= High; ++d)
    for (int c = 0; c < BoardCols; ++c)
      if (!Plan[d][c] && (!LanesOnly || std::ranges::count(LaneCols, c))) Free.emplace_back(d, c);
  if (Free.empty()) return PlaceSomewhere(Plan, Kind, 0, HomeRowCount - 1, Rng);
  const auto [d, c] = Free[std::size_t(Pick(Rng, int(Free.size())))];
  Plan[d][c] = Kind;
}

void PlaceFlag(TPlan& Plan, TRng& Rng) {
  const int Col = Pick(Rng, BoardCols);
  Plan[0][Col] = 'V';
  // Minefields close the flag from the sides and from the front.
  for (const auto& [d, c] : {std::pair{0, Col - 1}, {0, Col + 1}, {1, Col}})
    if (c >= 0 && c < BoardCols) Plan[d][c] = 'M';
}

void PlaceSpyByGeneral(TPlan& Plan, TRng& Rng) {
  PlaceSomewhere(Plan, '8', 1, 2, Rng);
  for (int d = 1; d <= 2; ++d)
    for (int c = 0; c < BoardCols; ++c)
      if (Plan[d][c] == '8') {
        std::vector<std::pair<int, int>> Beside;
        for (int dd = d - 1; dd <= d; ++dd)
          for (int cc = c - 1; cc <= c + 1; ++cc)
            if (cc >= 0 && cc < BoardCols && !Plan[dd][cc]) Beside.emplace_back(dd, cc);
        if (Beside.empty()) return PlaceSomewhere(Plan, '1', 0, 2, Rng);
        const auto [sd, sc] = Beside[std::size_t(Pick(Rng, int(Beside.size())))];
        Plan[sd][sc] = '1';
        return;
      }
}

TPlan MakePlan(TRng& Rng) {
  TPlan Plan{};
  PlaceFlag(Plan, Rng);
  int Placed = 0;
  for (const auto& Row : Plan) Placed += int(std::ranges::count(Row, 'M'));
  for (int i = Placed; i < PieceKinds[std::size_t(MineKind)].Count; ++i) PlaceSomewhere(Plan, 'M', 0, 2, Rng);
  // Scouts lead on the open lanes, where their runs reach the enemy.
  for (int i = 0; i < 6; ++i) PlaceSomewhere(Plan, '3', 3, 3, Rng, true);
  for (int i = 0; i < 2; ++i) PlaceSomewhere(Plan, '3', 2, 3, Rng, true);
  PlaceSpyByGeneral(Plan, Rng);
  PlaceSomewhere(Plan, '9', 2, 3, Rng);
  for (int i = 0; i < 6; ++i) PlaceSomewhere(Plan, '2', 0, 2, Rng);
  for (const char Kind : std::string_view("77666555544444")) PlaceSomewhere(Plan, Kind, 0, HomeRowCount - 1, Rng);
  return Plan;
}

// ------------------------------------------------------------ knowledge

bool IsEnemy(char Shown) { return Shown == EnemyCell; }
bool IsOwnPiece(char Shown) { return Shown != EmptyCell && Shown != LakeCell && Shown != EnemyCell; }

// Worth of a piece to its side; a spy is worth much only while the marshal lives.
double Worth(int Kind, bool MarshalLives) {
  static constexpr std::array<double, PieceKinds.size()> Table = {10, 8, 6, 4.5, 3.5, 2.5, 1.5, 2.5, 5, 1, 60};
  return Kind == KindIndex('1') && !MarshalLives ? 0.5 : Table[std::size_t(Kind)];
}

bool Wins(TOutcome Outcome) { return Outcome == TOutcome::AttackerWins || Outcome == TOutcome::FlagTaken; }

TOutcome Clash(int Attacker, int Defender) {
  return AttackOutcome(static_cast<unsigned char>(Symbol(Attacker)), static_cast<unsigned char>(Symbol(Defender)));
}

// Unmoved pieces on the enemy's back rows are likelier to hide the flag.
double FlagPrior(TSide Enemy, int Cell) {
  static constexpr std::array<double, HomeRowCount> ByDepth = {3, 1.2, 0.5, 0.3};
  const int Depth = DepthOf(Enemy, RowOf(Cell));
  return Depth < HomeRowCount ? ByDepth[std::size_t(Depth)] : 0.1;
}

struct TKnowledge {
  std::array<TOdds, BoardSize> Odds{};
  bool EnemyMarshal = true;  // their marshal lives, so our spy matters
  bool OwnMarshal = true;
};

// Spreads the counters over the hidden pieces: a moved one is no minefield
// or flag, one that beat ours is above it, and the movable kinds not used by
// moved pieces share the unmoved cells with the minefields and the flag.
TKnowledge Assess(const TView& View, const TMemory& Memory) {
  TKnowledge K;
  std::array<double, PieceKinds.size()> Left{};
  for (int k = 0; k < KindCount; ++k) Left[std::size_t(k)] = View.Counters[std::size_t(k)];
  int Moved = 0, Unmoved = 0;
  for (int i = 0; i < int(BoardSize); ++i) {
    if (!IsEnemy(View.Cells[i])) continue;
    const TEnemyNote& Note = Memory.Notes[std::size_t(i)];
    if (const int k = Note.Kind ? KindIndex(static_cast<unsigned char>(Note.Kind)) : -1; k >= 0) {
      K.Odds[std::size_t(i)][std::size_t(k)] = 1;
      Left[std::size_t(k)] = std::max(0.0, Left[std::size_t(k)] - 1);
    } else {
      (Note.Moved ? Moved : Unmoved)++;
    }
  }
  double Movable = 0;
  for (int k = 0; k < KindCount; ++k)
    if (IsMovable(Symbol(k))) Movable += Left[std::size_t(k)];
  const double UnmovedShare = Movable > 0 ? std::max(0.0, Movable - Moved) / Movable : 0;
  const TSide Enemy = View.Side == TSide::Server ? TSide::Client : TSide::Server;
  for (int i = 0; i < int(BoardSize); ++i) {
    const TEnemyNote& Note = Memory.Notes[std::size_t(i)];
    if (!IsEnemy(View.Cells[i]) || (Note.Kind && KindIndex(static_cast<unsigned char>(Note.Kind)) >= 0)) continue;
    TOdds& Odds = K.Odds[std::size_t(i)];
    double Sum = 0;
    for (int k = 0; k < KindCount; ++k) {
      const char s = Symbol(k);
      const bool Fits = IsMovable(s) ? s >= std::max(Note.MinRank, '1') : !Note.Moved;
      double w = Fits ? Left[std::size_t(k)] : 0;
      if (IsMovable(s) && !Note.Moved) w *= UnmovedShare;
      if (k == FlagKind) w *= FlagPrior(Enemy, i);
      Odds[std::size_t(k)] = w;
      Sum += w;
    }
    for (double& p : Odds) p = Sum > 0 ? p / Sum : 0;
  }
  K.EnemyMarshal = View.EnemyLeft('9') > 0;
  K.OwnMarshal = std::ranges::count(View.Cells, '9') > 0;
  return K;
}

double WinChance(int Ours, const TOdds& Odds) {
  double p = 0;
  for (int k = 0; k < KindCount; ++k)
    if (Wins(Clash(Ours, k))) p += Odds[std::size_t(k)];
  return p;
}

bool SureWin(int Ours, const TOdds& Odds) { return WinChance(Ours, Odds) > 1 - 1e-9; }

// What our attack on a piece with these odds gains on average, with the
// worth of seeing a hidden piece (more for one that moved: it may be strong).
double AttackGain(int Ours, const TOdds& Odds, bool Moved, const TKnowledge& K) {
  double Gain = 0;
  for (int k = 0; k < KindCount; ++k) {
    const double p = Odds[std::size_t(k)];
    if (p <= 0) continue;
    const double Theirs = Worth(k, K.OwnMarshal), Mine = Worth(Ours, K.EnemyMarshal);
    switch (Clash(Ours, k)) {
      case TOutcome::AttackerWins: Gain += p * Theirs; break;
      case TOutcome::FlagTaken: Gain += p * Theirs; break;
      case TOutcome::BothRemoved: Gain += p * (Theirs - Mine); break;
      case TOutcome::AttackerRemoved: Gain -= p * Mine; break;
    }
  }
  const double Insight = (Moved ? 2.0 : 1.0) * (1 - std::ranges::max(Odds));
  return Gain + Insight;
}

double MovableChance(const TOdds& Odds) {
  double p = 0;
  for (int k = 0; k < KindCount; ++k)
    if (IsMovable(Symbol(k))) p += Odds[std::size_t(k)];
  return p;
}

// The style's rule for attacking: a sure win (nearly sure once a long game
// has stalled), or a probe by a cheap piece: scouts always, miners at pieces
// that never moved, shooters once the scouts are gone; and anyone at what
// can only be a minefield or the flag.
bool MayAttack(int Ours, const TOdds& Odds, bool Moved, bool ScoutsLeft, double Needed) {
  if (WinChance(Ours, Odds) >= Needed || MovableChance(Odds) < 1e-9) return true;
  const char s = Symbol(Ours);
  return s == '3' || (s == '2' && !Moved) || (s == '4' && !ScoutsLeft);
}

// ----------------------------------------------------------------- risk

using TCells = std::array<char, BoardSize>;

// Chance that the enemy piece beats ours of kind Ours when it attacks.
double BeatChance(const TOdds& Odds, int Ours, bool ScoutOnly) {
  double p = 0;
  for (int k = 0; k < KindCount; ++k)
    if ((!ScoutOnly || k == ScoutKind) && IsMovable(Symbol(k)) && Wins(Clash(k, Ours))) p += Odds[std::size_t(k)];
  return p;
}

bool Free(const TCells& Cells, int Cell) { return Cells[std::size_t(Cell)] == EmptyCell; }

// The likeliest loss of our piece on Cell on the enemy's next turn: an
// enemy beside it, one step from beside it, or a scout's run away.
double RiskAt(const TCells& Cells, int Cell, const TKnowledge& K) {
  const int Ours = KindIndex(static_cast<unsigned char>(Cells[std::size_t(Cell)]));
  double Worst = 0;
  const auto Threat = [&](int e, bool ScoutOnly) {
    Worst = std::max(Worst, BeatChance(K.Odds[std::size_t(e)], Ours, ScoutOnly));
  };
  for (const int n : SideNeighbours(Cell)) {
    if (IsEnemy(Cells[std::size_t(n)])) Threat(n, false);
    if (!Free(Cells, n)) continue;
    for (const int m : AllNeighbours(n))
      if (IsEnemy(Cells[std::size_t(m)])) Threat(m, false);
    for (const TStep Step : SideSteps) {
      int r = RowOf(n) + Step.Rows, c = ColOf(n) + Step.Cols;
      for (int Distance = 1; OnBoard(r, c); ++Distance, r += Step.Rows, c += Step.Cols) {
        const char Shown = Cells[std::size_t(CellIndex(r, c))];
        if (IsEnemy(Shown) && Distance > 1) Threat(CellIndex(r, c), true);
        if (Shown != EmptyCell && Shown != LakeCell) break;
      }
    }
  }
  return Worst * Worth(Ours, K.EnemyMarshal);
}

// The enemy strikes once a turn: the worst exposure counts in full, the rest a little.
double TotalRisk(const TCells& Cells, const TKnowledge& K) {
  double Worst = 0, Sum = 0;
  for (int i = 0; i < int(BoardSize); ++i) {
    if (!IsOwnPiece(Cells[std::size_t(i)])) continue;
    const double r = RiskAt(Cells, i, K);
    Worst = std::max(Worst, r);
    Sum += r;
  }
  return Worst + 0.3 * (Sum - Worst);
}

// ------------------------------------------------------------- decision

struct TContext {
  const TView& View;
  const TMemory& Memory;
  TKnowledge K;
  bool ScoutsLeft;
  int OwnMovable;
  int EnemyMovable;
  double Needed;  // the chance of winning that lets any piece attack
};

int EnemyMovable(const TView& View) {
  int Count = 0;
  for (int k = 0; k < KindCount; ++k)
    if (IsMovable(Symbol(k))) Count += View.Counters[std::size_t(k)];
  return Count;
}

// How strongly a piece on Cell is drawn to the best enemy it may attack:
// known weaker pieces for any rank, the marshal for the spy, anything for a scout.
double Pull(const TContext& C, int Ours, int Cell) {
  double Best = 0;
  for (int e = 0; e < int(BoardSize); ++e) {
    if (!IsEnemy(C.View.Cells[std::size_t(e)])) continue;
    const TOdds& Odds = C.K.Odds[std::size_t(e)];
    const bool Moved = C.Memory.Notes[std::size_t(e)].Moved;
    if (!MayAttack(Ours, Odds, Moved, C.ScoutsLeft, C.Needed)) continue;
    const double Gain = AttackGain(Ours, Odds, Moved, C.K);
    // A sure prey draws from afar, step by step; a gamble only from close by.
    const int d = std::max(0, KingSteps(Cell, e) - 1);
    const bool Sure = SureWin(Ours, Odds) || MovableChance(Odds) < 1e-9;
    if (Gain > 0) Best = std::max(Best, Gain * (1.0 / (1 + d) + (Sure ? (BoardRows - d) / 24.0 : 0)));
  }
  return Best;
}

// The spy keeps to the general while the marshal it hunts is hidden.
double Escort(const TContext& C, const TCells& Cells, int Cell) {
  if (!C.K.EnemyMarshal) return 0;
  const auto General = std::ranges::find(Cells, '8');
  return General != Cells.end() && KingSteps(Cell, int(General - Cells.begin())) <= 1 ? 0.4 : 0;
}

// Some middling piece stays by our flag to meet a miner that breaks through.
bool Guarded(const TCells& Cells) {
  const auto Flag = std::ranges::find(Cells, 'V');
  if (Flag == Cells.end()) return true;
  for (int i = 0; i < int(BoardSize); ++i)
    if (Cells[std::size_t(i)] >= '5' && Cells[std::size_t(i)] <= '8' && KingSteps(i, int(Flag - Cells.begin())) <= 2)
      return true;
  return false;
}

double Score(const TContext& C, const TAction& A, TRng& Rng) {
  const TView& View = C.View;
  const int Ours = KindIndex(static_cast<unsigned char>(View.Cells[std::size_t(A.From)]));
  TCells After = View.Cells;
  double Value = 0;
  if (A.Moves()) {
    After[std::size_t(A.To)] = After[std::size_t(A.From)];
    After[std::size_t(A.From)] = EmptyCell;
  }
  if (A.Attacks()) {
    const TOdds& Odds = C.K.Odds[std::size_t(A.Target)];
    const bool Moved = C.Memory.Notes[std::size_t(A.Target)].Moved;
    if (!MayAttack(Ours, Odds, Moved, C.ScoutsLeft, C.Needed)) return -1e9;
    const bool Sure = SureWin(Ours, Odds);
    if (Sure && Odds[std::size_t(FlagKind)] > 0.999) return 1e9;
    // Losing our last piece that can move ends the game in a draw.
    if (!Sure && C.OwnMovable <= 1) Value -= 50 * MovableChance(Odds);
    Value += AttackGain(Ours, Odds, Moved, C.K);
    // Taking the enemy's last piece that can move would end the game in a draw.
    if (C.EnemyMovable <= 1) Value -= 40 * MovableChance(Odds);
    After[std::size_t(Sure ? A.Target : A.To)] = EmptyCell;
  }
  if (Symbol(Ours) == '1' || Symbol(Ours) == '8') Value += Escort(C, After, A.To) - Escort(C, View.Cells, A.From);
  if (A.Moves()) {
    Value += 0.6 * (Pull(C, Ours, A.To) - Pull(C, Ours, A.From));
    // A slow drift forward keeps the game going when nothing is in sight.
    Value += 0.03 * (DepthOf(View.Side, RowOf(A.To)) - DepthOf(View.Side, RowOf(A.From)));
    if (!C.Memory.Steps.empty() && C.Memory.Steps.back() == std::pair{A.To, A.From}) Value -= 0.3;
  }
  if (Guarded(View.Cells) && !Guarded(After)) Value -= 1.5;
  Value -= TotalRisk(After, C.K);
  return Value + std::uniform_real_distribution<double>(0, 0.02)(Rng);
}

}  // namespace

std::vector<int> ProberSetup(TSide Side, TRng& Rng) {
  const TPlan Plan = MakePlan(Rng);
  std::array<bool, BoardSize> Used{};
  std::vector<int> Cells;
  for (const char Kind : SetupOrder) {
    const auto Next = [&] {
      for (int d = 0; d < HomeRowCount; ++d)
        for (int c = 0; c < BoardCols; ++c)
          if (const int Cell = CellIndex(RowAtDepth(Side, d), c);
              Plan[std::size_t(d)][std::size_t(c)] == Kind && !Used[std::size_t(Cell)])
            return Cell;
      return -1;
    };
    const int Cell = Next();
    Used[std::size_t(Cell)] = true;
    Cells.push_back(Cell);
  }
  return Cells;
}

std::optional<TAction> ProberDecide(const TView& View, const TMemory& Memory, TRng& Rng) {
  const std::vector<TAction> Actions = LegalActions(View);
  if (Actions.empty()) return std::nullopt;
  const TContext C{View,
                   Memory,
                   Assess(View, Memory),
                   std::ranges::count(View.Cells, '3') > 0,
                   int(std::ranges::count_if(View.Cells, IsMovable)),
                   EnemyMovable(View),
                   Memory.Steps.size() < 120 ? 1 - 1e-9 : 0.8};
  std::optional<TAction> Best;
  double BestScore = 0;
  for (const TAction& A : Actions)
    if (const double s = Score(C, A, Rng); !Best || s > BestScore) {
      Best = A;
      BestScore = s;
    }
  return Best;
}

}  // namespace bot::pool
