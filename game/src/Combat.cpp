#include "game/Combat.h"

#include <array>
#include <string_view>

namespace {

// W attacker wins, B both removed, L attacker removed, F flag taken.
// Rows: attacker "1" to "9"; columns: defender "123456789MV".
constexpr std::string_view Defenders = "123456789MV";
constexpr std::array<std::string_view, 9> Outcomes = {
    "BLLLLLLLWLF",  // 1: the spy takes only the marshal
    "WBLLLLLLLWF",  // 2: the miner clears minefields
    "WWBLLLLLLLF",  //
    "WWWBLLLLLLF",  //
    "WWWWBLLLLLF",  //
    "WWWWWBLLLLF",  //
    "WWWWWWBLLLF",  //
    "WWWWWWWBLLF",  //
    "LWWWWWWWBLF",  // 9: the marshal falls to the spy even when attacking
};

TOutcome FromLetter(char Letter) {
  switch (Letter) {
    case 'W': return TOutcome::AttackerWins;
    case 'B': return TOutcome::BothRemoved;
    case 'F': return TOutcome::FlagTaken;
    default: return TOutcome::AttackerRemoved;
  }
}

}  // namespace

TOutcome AttackOutcome(unsigned char Attacker, unsigned char Defender) {
  const auto Column = Defenders.find(char(Defender));
  if (Attacker >= '1' && Attacker <= '9' && Column != std::string_view::npos)
    return FromLetter(Outcomes[Attacker - '1'][Column]);
  // Only a peer's odd board gets here: no special rule applies but these.
  if (Defender == 'V') return TOutcome::FlagTaken;
  if (Defender == 'M' || Attacker < Defender) return TOutcome::AttackerRemoved;
  return Attacker == Defender ? TOutcome::BothRemoved : TOutcome::AttackerWins;
}
