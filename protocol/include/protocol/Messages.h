#pragma once
// The five messages between the two programs. None carries a header or a
// length: the first byte tells the kind, and with it the length.
//
//   board        120 bytes  the sender's board image, byte i = cell i
//   selection      5 bytes  'B', row div 10, row mod 10, col div 10, col mod 10
//   deselection    1 byte   'S'
//   loss notice    6 bytes  "prohra"
//   draw notice    7 bytes  "remiza2"
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

inline constexpr int BoardRows = 12;
inline constexpr int BoardCols = 10;
inline constexpr std::size_t BoardSize = std::size_t{BoardRows} * BoardCols;

inline constexpr std::string_view DeselectionMessage = "S";
inline constexpr std::string_view LossNotice = "prohra";
inline constexpr std::string_view DrawNotice = "remiza2";

enum class TMessageKind { Board, Selection, Deselection, LossNotice, DrawNotice, Unknown };

struct TCellRef {
  int Row;
  int Col;
  bool operator==(const TCellRef&) const = default;
};

// Length of the message that starts with this byte.
std::size_t MessageLength(unsigned char FirstByte);

// Kind of one whole message. A run that starts like a notice but is not
// exactly one is Unknown; so is an empty or short text.
TMessageKind Classify(std::string_view Message);

std::string SelectionMessage(int Row, int Col);

// The cell a selection message names, or nothing when it names no board cell.
std::optional<TCellRef> DecodeSelection(std::string_view Message);
