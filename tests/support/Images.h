#pragma once
// Board images and setup clicks shared by the tests that play against a peer.
#include <string>

#include "game/Unit2.h"

inline std::string Blank() { return std::string(BoardSize, ' '); }

// The image a side holds after placing its pieces in index order from FirstRow.
inline std::string SetupImage(int FirstRow, unsigned char Bit = 0) {
  std::string Image = Blank();
  for (int i = 0; i < 40; ++i) Image[FirstRow * 10 + i] = char(SetupOrder[i] | Bit);
  return Image;
}

inline void PlaceAll(int FirstRow, int Count = 40) {
  for (int i = 0; i < Count; ++i) Cells[FirstRow * 10 + i]->FFOnClick(nullptr);
}
