#pragma once
#include <array>
#include <cstddef>

// Byte codes of the board image: a blank is an empty cell (and every lake),
// an own piece is its symbol, an opponent piece its symbol with this bit set.
inline constexpr unsigned char EmptyByte = 0x20;
inline constexpr unsigned char OpponentBit = 0x80;

struct TPieceKind {
  char Symbol;
  int Count;  // pieces per side
  const char* Legend;
};

// In the order of the legend and of the opponent counters.
inline constexpr std::array<TPieceKind, 11> PieceKinds = {{
    {'9', 1, "9 - Maršál"},
    {'8', 1, "8 - Generál"},
    {'7', 2, "7 - Kapitán"},
    {'6', 3, "6 - Kadet"},
    {'5', 4, "5 - Kaprál"},
    {'4', 5, "4 - Střelec"},
    {'3', 8, "3 - Průzkumník "},
    {'2', 6, "2 - Minér"},
    {'1', 1, "1 - Špión"},
    {'M', 8, "M - Minové pole"},
    {'V', 1, "V - Vlajka"},
}};

// Legend position of the kind with this symbol, or -1 when it names no kind.
constexpr int KindIndex(unsigned char Symbol) {
  for (std::size_t i = 0; i < PieceKinds.size(); ++i)
    if (static_cast<unsigned char>(PieceKinds[i].Symbol) == Symbol) return int(i);
  return -1;
}

// Minefields and the flag stay where they were placed; the ranks "1" to "9" move.
constexpr bool IsMovable(char Symbol) { return Symbol >= '1' && Symbol <= '9'; }

// The pieces of a whole army that may move.
inline constexpr int MovableCount = [] {
  int Count = 0;
  for (const TPieceKind& Kind : PieceKinds) Count += IsMovable(Kind.Symbol) ? Kind.Count : 0;
  return Count;
}();
