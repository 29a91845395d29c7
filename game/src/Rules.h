#pragma once
// Steps shared by the rules of the play phase.

// Hands the turn to the opponent: the selection is dropped and, with a role,
// the board goes out and the status line says so.
void EndTurn();
// Drops the selection; a turn left open after a move ends first.
void Deselect();
// Adds Delta to the opponent counter of the kind with this symbol, if any.
void AdjustCounter(unsigned char Symbol, int Delta);
