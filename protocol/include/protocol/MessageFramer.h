#pragma once
#include <functional>
#include <string>
#include <string_view>

// Cuts a byte stream into whole messages, however the network split or
// joined them. It holds at most one unfinished message.
class TMessageFramer {
public:
  using TSink = std::function<void(std::string_view Message)>;

  // Hands every message completed by Bytes to Deliver, in order. Not
  // re-entrant: Deliver must not feed this framer again.
  void Feed(std::string_view Bytes, const TSink& Deliver);
  std::size_t Pending() const { return FPending.size(); }

private:
  std::string FPending;
};
