#include "protocol/Messages.h"

std::size_t MessageLength(unsigned char FirstByte) {
  switch (FirstByte) {
    case 'p': return LossNotice.size();
    case 'r': return DrawNotice.size();
    case 'B': return 5;
    case 'S': return DeselectionMessage.size();
    default: return BoardSize;
  }
}

TMessageKind Classify(std::string_view Message) {
  if (Message == LossNotice) return TMessageKind::LossNotice;
  if (Message == DrawNotice) return TMessageKind::DrawNotice;
  if (Message.empty()) return TMessageKind::Unknown;
  switch (Message[0]) {
    case 'B': return TMessageKind::Selection;
    case 'S': return TMessageKind::Deselection;
    case 'p':
    case 'r': return TMessageKind::Unknown;
    default: return Message.size() >= BoardSize ? TMessageKind::Board : TMessageKind::Unknown;
  }
}

std::string SelectionMessage(int Row, int Col) {
  std::string Message = "B";
  Message += char(Row / 10);
  Message += char(Row % 10);
  Message += char(Col / 10);
  Message += char(Col % 10);
  return Message;
}

std::optional<TCellRef> DecodeSelection(std::string_view Message) {
  if (Message.size() < 5 || Message[0] != 'B') return std::nullopt;
  const auto Byte = [&](std::size_t i) { return int(static_cast<unsigned char>(Message[i])); };
  const TCellRef Cell{Byte(1) * 10 + Byte(2), Byte(3) * 10 + Byte(4)};
  if (Cell.Row >= BoardRows || Cell.Col >= BoardCols) return std::nullopt;
  return Cell;
}
