/*
 * Plays a whole game between two styles in memory. The referee keeps the true kinds and owners,
 * and each turn the side to play gets a view built from them, updates its memory, decides, and has
 * its action checked against the legal ones before it touches the board. The order within a turn
 * matters, since each memory follows pieces by comparing successive views. Each side draws from
 * its own seeded generator, so one side's draws don't shift the other's.
 */
#include "Arena.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <set>

#include "bot/Memory.h"
#include "game/Combat.h"
#include "game/Texts.h"
#include "game/Unit2.h"

namespace bot::pool {

namespace {

constexpr int Nobody = -1;

// Side 0 hosts.
TSide SideOf(int S) { return S == 0 ? TSide::Server : TSide::Client; }

// The guest's pieces in lower case, its ranks as letters: "1" is "a", "9" is "i".
char GuestSymbol(char Kind) {
  return IsMovable(Kind) ? char('a' + (Kind - '1')) : char(std::tolower(static_cast<unsigned char>(Kind)));
}

// Owner decides whether a cell is occupied; Kind means something only where Owner isn't Nobody, so
// the two change together.
struct TReferee {
  std::array<char, BoardSize> Kind{};
  std::array<int, BoardSize> Owner{};

  TReferee() { Owner.fill(Nobody); }

  // What side S's window shows.
  TView ViewOf(int S) const {
    TView View = BlankView(SideOf(S));
    // The blank view starts with full counters, so they are cleared and recounted from the
    // opponent's pieces still standing.
    View.Counters.fill(0);
    for (int i = 0; i < int(BoardSize); ++i) {
      if (Owner[i] == Nobody) continue;
      View.Cells[i] = Owner[i] == S ? Kind[i] : EnemyCell;
      if (Owner[i] != S) ++View.Counters[std::size_t(KindIndex(static_cast<unsigned char>(Kind[i])))];
    }
    View.Status = YourTurn;
    return View;
  }

  // The game's own test when a board comes in: a piece that may move with a
  // cell beside it, corners and lakes included, that holds none of ours.
  bool CanMove(int S) const {
    for (int i = 0; i < int(BoardSize); ++i)
      if (Owner[i] == S && IsMovable(Kind[i]))
        for (const int n : AllNeighbours(i))
          if (Owner[n] != S) return true;
    return false;
  }

  // Equal size and no duplicates give each piece its own cell; click k receives the k-th kind of
  // SetupOrder. A bad cell found midway leaves earlier pieces placed, so after false the board
  // must not be played on.
  bool Place(int S, const std::vector<int>& Clicks) {
    const TSide Side = SideOf(S);
    if (Clicks.size() != SetupOrder.size() || std::set<int>(Clicks.begin(), Clicks.end()).size() != Clicks.size())
      return false;
    for (std::size_t k = 0; k < Clicks.size(); ++k) {
      const int Cell = Clicks[k];
      if (Cell < 0 || Cell >= int(BoardSize) || !IsHomeRow(Side, RowOf(Cell))) return false;
      Kind[Cell] = SetupOrder[k];
      Owner[Cell] = S;
    }
    return true;
  }

  std::string Picture() const {
    std::string Text;
    for (int i = 0; i < int(BoardSize); ++i) {
      const char Shown = Owner[i] == Nobody ? (IsLake(RowOf(i), ColOf(i)) ? '#' : '.') : Kind[i];
      Text += Owner[i] == 1 ? GuestSymbol(Shown) : Shown;
      if (ColOf(i) == BoardCols - 1) Text += '\n';
    }
    return Text;
  }

  void Remove(int Cell) {
    Kind[Cell] = 0;
    Owner[Cell] = Nobody;
  }
};

std::string Describe(int S, const TAction& Action, char Piece, char Target) {
  // An attack after a step reads like "host 3 (6,4) to (5,4) attacks M (4,4)", well within the
  // buffer.
  char Text[80];
  int Length = std::snprintf(Text, sizeof Text, "%s %c (%d,%d)", S == 0 ? "host" : "guest", Piece, RowOf(Action.From),
                             ColOf(Action.From));
  if (Action.Moves())
    Length += std::snprintf(Text + Length, sizeof Text - std::size_t(Length), " to (%d,%d)", RowOf(Action.To),
                            ColOf(Action.To));
  if (Action.Attacks())
    std::snprintf(Text + Length, sizeof Text - std::size_t(Length), " attacks %c (%d,%d)", Target, RowOf(Action.Target),
                  ColOf(Action.Target));
  return Text;
}

}  // namespace

TArenaGame PlayArena(const TStyle& Host, const TStyle& Guest, std::uint64_t HostSeed, std::uint64_t GuestSeed,
                     int MaxTurns) {
  const std::array<const TStyle*, 2> Styles = {&Host, &Guest};
  std::array<TRng, 2> Rngs = {TRng(HostSeed), TRng(GuestSeed)};
  std::array<TMemory, 2> Memories;
  TReferee Referee;
  TArenaGame Game;
  for (int S = 0; S < 2; ++S)
    if (!Referee.Place(S, Styles[S]->Setup(SideOf(S), Rngs[S]))) {
      Game.How = TEnd::Illegal;
      Game.Winner = 1 - S;
      Game.Why = "a setup outside the home rows";
      return Game;
    }
  // The guest sees the host's setup before the host's first move.
  Memories[1].Start(Referee.ViewOf(1));
  // Returns a copy of Game, so How, Winner and Stuck must be set before the call.
  const auto Ended = [&] {
    Game.End = Referee.Picture() + "last: " + Game.Last + "\nlast attack: " + Game.LastAttack + "\n";
    return Game;
  };
  for (int S = 0;; S = 1 - S) {
    // Turns counts both sides: with MaxTurns 200 the game stops after 400 actions, and How and
    // Winner keep their defaults, TurnCap and a draw.
    if (Game.Turns >= 2 * MaxTurns) return Ended();
    const TView View = Referee.ViewOf(S);
    Memories[S].OpponentPlayed(View);
    const std::optional<TAction> Action = Styles[S]->Decide(View, Memories[S], Rngs[S]);
    const std::vector<TAction> Legal = LegalActions(View);
    // The game's draw check counts a diagonal enemy as room to move; a side
    // left with such pieces only cannot play on either.
    if (!Action && Legal.empty()) {
      Game.How = TEnd::Stuck;
      Game.Stuck = S;
      return Ended();
    }
    if (!Action || std::ranges::find(Legal, *Action) == Legal.end()) {
      Game.How = TEnd::Illegal;
      Game.Winner = 1 - S;
      Game.Why = Action ? "an illegal action" : "no action, yet one is legal";
      return Ended();
    }
    ++Game.Turns;
    // Described before the board changes, while From still holds the piece. Without an attack
    // Target is -1; max makes that a valid index, and the symbol read there isn't printed.
    Game.Last = Describe(S, *Action, Referee.Kind[Action->From], Referee.Kind[std::max(0, Action->Target)]);
    if (Action->Attacks()) Game.LastAttack = Game.Last + " on turn " + std::to_string(Game.Turns);
    // For an attack on the spot To equals From, and removing From would delete the attacker, hence
    // the condition.
    if (Action->Moves()) {
      Referee.Kind[Action->To] = Referee.Kind[Action->From];
      Referee.Owner[Action->To] = S;
      Referee.Remove(Action->From);
    }
    if (Action->Attacks()) {
      // Must precede the outcome, which may clear the target's kind.
      Memories[S].Revealed(Action->Target, Referee.Kind[Action->Target]);
      switch (AttackOutcome(static_cast<unsigned char>(Referee.Kind[Action->To]),
                            static_cast<unsigned char>(Referee.Kind[Action->Target]))) {
        case TOutcome::FlagTaken:
          Game.How = TEnd::FlagTaken;
          Game.Winner = S;
          return Ended();
        // A winning attacker stays on To; it doesn't enter the emptied cell.
        case TOutcome::AttackerWins: Referee.Remove(Action->Target); break;
        case TOutcome::BothRemoved:
          Referee.Remove(Action->Target);
          Referee.Remove(Action->To);
          break;
        case TOutcome::AttackerRemoved: Referee.Remove(Action->To); break;
      }
    }
    Memories[S].OwnTurnEnded(*Action, Referee.ViewOf(S));
    if (!Referee.CanMove(1 - S)) {
      Game.How = TEnd::Stuck;
      Game.Stuck = 1 - S;
      return Ended();
    }
  }
}

}  // namespace bot::pool
