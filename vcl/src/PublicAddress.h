#pragma once
// Private to the layer: which public address a router reports is worth
// showing to the player.
#include "IPv4.h"

namespace vcl {
// False for addresses that nobody elsewhere on the internet can reach: the
// private ranges, the provider's shared range (CGNAT), loopback, link-local
// and "this network".
bool ReachableFromOutside(const TIPv4& Address);
}  // namespace vcl
