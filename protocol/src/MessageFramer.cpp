#include "protocol/MessageFramer.h"

#include "protocol/Messages.h"

void TMessageFramer::Feed(std::string_view Bytes) {
  // What was taken out is dropped before the buffer grows, so it never holds
  // more than what is still to be taken.
  FBuffer.erase(0, FStart);
  FStart = 0;
  FBuffer.append(Bytes);
}

std::optional<std::string> TMessageFramer::Next() {
  if (Pending() == 0) return std::nullopt;
  const std::size_t Length = MessageLength(FBuffer[FStart]);
  if (Pending() < Length) return std::nullopt;
  std::string Message = FBuffer.substr(FStart, Length);
  FStart += Length;
  return Message;
}
