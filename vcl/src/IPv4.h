#pragma once
// Private to the layer: how every backend reads the address a client connects
// to, so that a text reaches the same host on every system.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vcl {
// Its numbers in the order they are written.
using TIPv4 = std::array<std::uint8_t, 4>;
// Four decimal numbers 0 to 255 with a dot between each, blanks around them
// dropped. A leading zero changes nothing (010 is 10); the system parsers'
// octal, hex and short forms would send the same text elsewhere.
std::optional<TIPv4> ParseIPv4(std::string_view Text);
// The address for connecting; throws ESocketError, in the player's words, when Text is none.
TIPv4 ConnectAddress(const std::string& Text);
}  // namespace vcl
