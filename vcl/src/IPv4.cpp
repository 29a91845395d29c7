#include "IPv4.h"

#include <charconv>

#include "vcl/SysUtils.h"

namespace vcl {

std::optional<TIPv4> ParseIPv4(std::string_view Text) {
  constexpr std::string_view Blanks = " \t";
  const auto First = Text.find_first_not_of(Blanks);
  if (First == std::string_view::npos) return std::nullopt;
  const char* At = Text.data() + First;
  const char* const End = Text.data() + Text.find_last_not_of(Blanks) + 1;
  TIPv4 Address{};
  for (std::size_t Part = 0; Part < Address.size(); ++Part) {
    if (Part > 0 && (At == End || *At++ != '.')) return std::nullopt;
    // Decimal digits only, no sign; a number above 255 is out of range however many digits it has.
    const auto [Next, Error] = std::from_chars(At, End, Address[Part]);
    if (Error != std::errc()) return std::nullopt;
    At = Next;
  }
  if (At != End) return std::nullopt;
  return Address;
}

TIPv4 ConnectAddress(const std::string& Text) {
  if (const auto Address = ParseIPv4(Text)) return *Address;
  throw ESocketError("„" + Text + "“ není adresa IPv4 (například 192.168.1.10)");
}

}  // namespace vcl
