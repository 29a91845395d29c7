#include "game/PieceKinds.h"

int KindIndex(unsigned char Symbol) {
  for (std::size_t i = 0; i < PieceKinds.size(); ++i)
    if (static_cast<unsigned char>(PieceKinds[i].Symbol) == Symbol) return int(i);
  return -1;
}

bool IsLake(int Row, int Col) { return Row >= 4 && Row <= 7 && (Col == 2 || Col == 3 || Col == 6 || Col == 7); }
