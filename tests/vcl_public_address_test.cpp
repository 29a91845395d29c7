// Which public address a router reports is shown to the player: one that a
// player elsewhere can reach, not one of the ranges that stay inside a
// network or a provider.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "IPv4.h"
#include "PublicAddress.h"

namespace {

struct TCase {
  std::string Address;
  bool Reachable;
};

const TCase Cases[] = {
    // Private networks (RFC 1918), at both ends of each range and just outside.
    {"10.0.0.0", false},
    {"10.255.255.255", false},
    {"9.255.255.255", true},
    {"11.0.0.0", true},
    {"172.16.0.0", false},
    {"172.31.255.255", false},
    {"172.15.255.255", true},
    {"172.32.0.0", true},
    {"192.168.0.1", false},
    {"192.168.255.255", false},
    {"192.167.255.255", true},
    {"192.169.0.0", true},
    // The providers' shared range (CGNAT, 100.64.0.0/10).
    {"100.64.0.0", false},
    {"100.127.255.255", false},
    {"100.63.255.255", true},
    {"100.128.0.0", true},
    // This network, loopback, link-local.
    {"0.0.0.0", false},
    {"0.255.255.255", false},
    {"1.0.0.0", true},
    {"127.0.0.1", false},
    {"127.255.255.255", false},
    {"128.0.0.0", true},
    {"169.254.0.1", false},
    {"169.254.255.255", false},
    {"169.253.255.255", true},
    {"169.255.0.0", true},
    // The documentation ranges are of use: a test router's WAN may have one.
    {"198.51.100.7", true},
    {"203.0.113.1", true},
    {"192.0.2.1", true},
    // Ordinary public addresses.
    {"8.8.8.8", true},
    {"255.255.255.254", true},
};

void PrintTo(const TCase& Case, std::ostream* Out) { *Out << Case.Address; }

class Reachability : public ::testing::TestWithParam<TCase> {};

TEST_P(Reachability, OnlyAddressesReachableFromOutsideAreShown) {
  const auto Address = vcl::ParseIPv4(GetParam().Address);
  ASSERT_TRUE(Address);
  EXPECT_EQ(vcl::ReachableFromOutside(*Address), GetParam().Reachable) << GetParam().Address;
}

INSTANTIATE_TEST_SUITE_P(Table, Reachability, ::testing::ValuesIn(Cases), [](const auto& Info) {
  std::string Name = Info.param.Address;
  for (char& C : Name)
    if (C == '.') C = '_';
  return Name;
});

}  // namespace
