// The one reading of a client's address that every backend connects by: the
// forms it takes, with the numbers they name, and the forms it refuses.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "IPv4.h"
#include "vcl/SysUtils.h"

namespace {

using namespace std::string_literals;

struct TForm {
  std::string Text;
  std::optional<vcl::TIPv4> Address;  // nothing: refused
};

const TForm Forms[] = {
    // Taken.
    {"192.168.1.10", vcl::TIPv4{192, 168, 1, 10}},
    {"0.0.0.0", vcl::TIPv4{0, 0, 0, 0}},
    {"255.255.255.255", vcl::TIPv4{255, 255, 255, 255}},
    {"127.0.0.010", vcl::TIPv4{127, 0, 0, 10}},  // decimal, not octal 8
    {"010.020.030.040", vcl::TIPv4{10, 20, 30, 40}},
    {"0000000255.00.0.1", vcl::TIPv4{255, 0, 0, 1}},
    {" \t127.0.0.1 \t", vcl::TIPv4{127, 0, 0, 1}},
    // Refused.
    {"", std::nullopt},
    {" \t ", std::nullopt},
    {"127.1", std::nullopt},
    {"127.0.1", std::nullopt},
    {"1.2.3.4.5", std::nullopt},
    {"2130706433", std::nullopt},
    {"0x7f.0.0.1", std::nullopt},
    {"0377.0.0.1", std::nullopt},  // 255 in octal, 377 in decimal
    {"256.0.0.1", std::nullopt},
    {"127.0.0.256", std::nullopt},
    {"99999999999999999999.0.0.1", std::nullopt},
    {"1.2.3.4.", std::nullopt},
    {".1.2.3.4", std::nullopt},
    {"1..2.3", std::nullopt},
    {"127. 0.0.1", std::nullopt},
    {"127.0.0.1\n", std::nullopt},
    {"127.0.0.1\0"s, std::nullopt},
    {"+1.2.3.4", std::nullopt},
    {"1.2.3.-4", std::nullopt},
    {"127.0.0.1:1234", std::nullopt},
    {"localhost", std::nullopt},
    {"::1", std::nullopt},
    {"::ffff:127.0.0.1", std::nullopt},
    {"１.2.3.4", std::nullopt},  // a full-width digit
};

TEST(IPv4, EachFormNamesItsAddressOrNone) {
  for (const TForm& Form : Forms) EXPECT_EQ(vcl::ParseIPv4(Form.Text), Form.Address) << '"' << Form.Text << '"';
}

TEST(IPv4, ARefusalQuotesTheTextAsTyped) {
  EXPECT_EQ(vcl::ConnectAddress(" 10.0.0.1 "), (vcl::TIPv4{10, 0, 0, 1}));
  try {
    vcl::ConnectAddress("127.1 ");
    ADD_FAILURE() << "a short form was taken";
  } catch (const ESocketError& Error) {
    EXPECT_EQ(Error.Message(), "„127.1 “ není adresa IPv4 (například 192.168.1.10)");
  }
}

}  // namespace
