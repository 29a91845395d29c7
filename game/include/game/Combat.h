#pragma once

enum class TOutcome { AttackerWins, BothRemoved, AttackerRemoved, FlagTaken };

// Attacker and defender are symbols ("1".."9" against "1".."9", "M", "V").
TOutcome AttackOutcome(unsigned char Attacker, unsigned char Defender);
