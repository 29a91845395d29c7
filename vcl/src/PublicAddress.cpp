#include "PublicAddress.h"

#include <algorithm>
#include <cstdint>

namespace vcl {

namespace {

struct TRange {
  std::uint32_t Start;
  int Bits;
};

constexpr std::uint32_t Joined(int A, int B, int C, int D) {
  return std::uint32_t(A) << 24 | std::uint32_t(B) << 16 | std::uint32_t(C) << 8 | std::uint32_t(D);
}

constexpr TRange Unreachable[] = {
    {Joined(0, 0, 0, 0), 8},      {Joined(10, 0, 0, 0), 8},    {Joined(100, 64, 0, 0), 10},  {Joined(127, 0, 0, 0), 8},
    {Joined(169, 254, 0, 0), 16}, {Joined(172, 16, 0, 0), 12}, {Joined(192, 168, 0, 0), 16},
};

}  // namespace

bool ReachableFromOutside(const TIPv4& Address) {
  const std::uint32_t Value = Joined(Address[0], Address[1], Address[2], Address[3]);
  return std::ranges::none_of(Unreachable, [Value](const TRange& Range) {
    const std::uint32_t Mask = ~std::uint32_t(0) << (32 - Range.Bits);
    return (Value & Mask) == Range.Start;
  });
}

}  // namespace vcl
