#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// Cuts a byte stream into whole messages, however the network split or
// joined them. Bytes are fed in as they arrive and taken out one whole
// message at a time, so a reader interrupted between two messages (a message
// box that lets more reads in) can feed more and the messages still come out
// once each, in order. Only the end of the stream may be an unfinished message.
class TMessageFramer {
public:
  void Feed(std::string_view Bytes);
  // The next whole message, or nothing while at most part of one is buffered.
  std::optional<std::string> Next();
  // Bytes fed and not yet taken out.
  std::size_t Pending() const { return FBuffer.size() - FStart; }

private:
  std::string FBuffer;
  std::size_t FStart = 0;
};
