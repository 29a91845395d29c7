#include "protocol/MessageFramer.h"

#include <algorithm>

#include "protocol/Messages.h"

void TMessageFramer::Feed(std::string_view Bytes, const TSink& Deliver) {
  if (!FPending.empty()) {
    const std::size_t Missing = MessageLength(FPending[0]) - FPending.size();
    const std::size_t Taken = std::min(Missing, Bytes.size());
    FPending.append(Bytes.substr(0, Taken));
    Bytes.remove_prefix(Taken);
    if (Taken < Missing) return;
    const std::string Whole = std::move(FPending);
    FPending.clear();
    Deliver(Whole);
  }
  while (!Bytes.empty()) {
    const std::size_t Length = MessageLength(Bytes[0]);
    if (Bytes.size() < Length) {
      FPending.assign(Bytes);
      return;
    }
    Deliver(Bytes.substr(0, Length));
    Bytes.remove_prefix(Length);
  }
}
