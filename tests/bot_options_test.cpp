// The bot's command line: what it accepts and how it says what is wrong.
#include <gtest/gtest.h>

#include <sstream>

#include "bot/Options.h"

using namespace bot;

namespace {

// Feeds command lines, written as a user would type them, to ParseOptions and checks the result,
// which carries either filled-in options or an error text. Split first cuts a line into words,
// because ParseOptions takes a list of arguments without the program's name. One table holds
// accepted lines with the mode, address and port they must give, another refused lines with the
// exact message; the single tests between them cover defaults, the remaining fields and help. The
// tests share no state, so they can run in any order.
std::vector<std::string> Split(const std::string& Line) {
  std::istringstream In(Line);
  std::vector<std::string> Words;
  // Extraction skips runs of blanks and fails at the end of the line, so "" gives an empty list,
  // the same as starting the bot without arguments. Quotes are not understood: a value with a
  // space in it would become two arguments.
  for (std::string Word; In >> Word;) Words.push_back(Word);
  return Words;
}

struct TGood {
  const char* Line;
  TMode Mode;
  // Empty when hosting, since only --connect carries an address.
  const char* Address;
  int Port;
};

class GoodArguments : public ::testing::TestWithParam<TGood> {};

TEST_P(GoodArguments, AreTakenAsWritten) {
  const TGood& Case = GetParam();
  const TParsedOptions Parsed = ParseOptions(Split(Case.Line));
  // Has to be an ASSERT: it leaves the test on a refused line, before the lines below reach into
  // options that are not there.
  ASSERT_TRUE(Parsed.Options) << Case.Line << ": " << Parsed.Error;
  EXPECT_EQ(Parsed.Options->Mode, Case.Mode);
  EXPECT_EQ(Parsed.Options->Address, Case.Address);
  EXPECT_EQ(Parsed.Options->Port, Case.Port);
}

// The rows mix "--port 4000" with "--port=65535" and put the port before and after the mode, so
// both spellings and either order must work. 1 and 65535 are the ends of the port range, 1234 is
// what a line without --port gets, and localhost must come out as 127.0.0.1.
INSTANTIATE_TEST_SUITE_P(Lines, GoodArguments,
                         ::testing::Values(TGood{"--host", TMode::Host, "", 1234},
                                           TGood{"--host --port 4000", TMode::Host, "", 4000},
                                           TGood{"--port=65535 --host", TMode::Host, "", 65535},
                                           TGood{"--connect 127.0.0.1", TMode::Connect, "127.0.0.1", 1234},
                                           TGood{"--connect=10.0.0.7 --port 1", TMode::Connect, "10.0.0.7", 1},
                                           TGood{"--connect localhost", TMode::Connect, "127.0.0.1", 1234}));

TEST(BotOptions, DefaultsPlayAtAPersonsPace) {
  const TParsedOptions Parsed = ParseOptions({"--host"});
  ASSERT_TRUE(Parsed.Options);
  EXPECT_FALSE(Parsed.Options->Seed);
  EXPECT_FALSE(Parsed.Options->Show);
  EXPECT_EQ(Parsed.Options->Level, TLevel::Normal);
  EXPECT_EQ(Parsed.Options->ThinkMs, 1000);
  // 0 stands for "not given" here and in MaxTurns: --retry-s and --max-turns accept numbers from 1
  // up, so no command line can ask for it.
  EXPECT_EQ(Parsed.Options->RetryS, 0);
  EXPECT_EQ(Parsed.Options->DelayMs, 600);
  EXPECT_EQ(Parsed.Options->RevealMs, 3000);
  EXPECT_EQ(Parsed.Options->MaxTurns, 0);
  EXPECT_EQ(Parsed.Options->Game, "");
  EXPECT_TRUE(Parsed.Options->PortMapping);
}

TEST(BotOptions, PortMappingCanBeSwitchedOffWhenHosting) {
  // The second line names the switch before the mode. Whether it fits the mode can therefore be
  // judged only once all arguments are read.
  for (const char* Line : {"--host --no-port-mapping", "--no-port-mapping --host --port 4000"}) {
    const TParsedOptions Parsed = ParseOptions(Split(Line));
    ASSERT_TRUE(Parsed.Options) << Parsed.Error;
    EXPECT_FALSE(Parsed.Options->PortMapping) << Line;
    EXPECT_EQ(Parsed.Options->Mode, TMode::Host) << Line;
  }
}

TEST(BotOptions, EveryOptionReachesItsField) {
  const TParsedOptions Parsed = ParseOptions(
      Split("--connect 192.168.1.10 --port 999 --seed 18446744073709551615 --show --level hard --think-ms 250 "
            "--retry-s 90 --delay-ms 0 --reveal-ms 60000 --max-turns 300 --game /opt/games/Tarvenka"));
  ASSERT_TRUE(Parsed.Options) << Parsed.Error;
  // The values checked below differ from the defaults, so an option that is parsed but not stored
  // shows up. The seed is 2^64 - 1, the largest an unsigned 64-bit number holds; 0 and 60000 are
  // the ends of the range for the two delays.
  const TBotOptions& Options = *Parsed.Options;
  EXPECT_EQ(Options.Seed, 18446744073709551615ull);
  EXPECT_TRUE(Options.Show);
  EXPECT_EQ(Options.Level, TLevel::Hard);
  EXPECT_EQ(Options.ThinkMs, 250);
  EXPECT_EQ(Options.RetryS, 90);
  EXPECT_EQ(Options.DelayMs, 0);
  EXPECT_EQ(Options.RevealMs, 60000);
  EXPECT_EQ(Options.MaxTurns, 300);
  EXPECT_EQ(Options.Game, "/opt/games/Tarvenka");
  // The four level names besides "hard", which the long line above covers.
  for (const auto& [Name, Level] : {std::pair{"easy", TLevel::Easy}, std::pair{"normal", TLevel::Normal},
                                    std::pair{"random", TLevel::Random}, std::pair{"greedy", TLevel::Greedy}})
    EXPECT_EQ(ParseOptions(Split(std::string("--host --level ") + Name)).Options->Level, Level) << Name;
}

TEST(BotOptions, HelpWinsOverEverythingElse) {
  // "--bogus" alone would be refused, and "--help" alone names no mode, yet both lines must parse:
  // a request for help has to beat errors found earlier in the line as well as the check for a
  // missing mode.
  for (const char* Line : {"--help", "-h", "--bogus --help", "--host --help"}) {
    const TParsedOptions Parsed = ParseOptions(Split(Line));
    ASSERT_TRUE(Parsed.Options) << Line;
    EXPECT_TRUE(Parsed.Options->Help) << Line;
  }
  const std::string Usage = UsageText();
  // A plain substring search, so the usage text may be reworded freely as long as these names stay
  // in it.
  for (const char* Option : {"--connect", "--host", "--port", "--level", "--think-ms", "--retry-s", "--game", "--seed",
                             "--show", "--help", "--no-port-mapping"})
    EXPECT_NE(Usage.find(Option), std::string::npos) << Option;
}

struct TBad {
  const char* Line;
  // Compared as a whole, so a changed word or quote in a message of ParseOptions needs the same
  // change in the table.
  const char* Error;
};

class BadArguments : public ::testing::TestWithParam<TBad> {};

TEST_P(BadArguments, AreRefusedWithTheReason) {
  const TParsedOptions Parsed = ParseOptions(Split(GetParam().Line));
  // EXPECT is enough here, as Error can be read with or without options; a line accepted by
  // mistake then reports both mismatches.
  EXPECT_FALSE(Parsed.Options) << GetParam().Line;
  EXPECT_EQ(Parsed.Error, GetParam().Error);
}

// Numeric limits are tried one step outside: port 0 and 65536, 86401 seconds, 60001 milliseconds.
// Seed 18446744073709551616 is 2^64, which would wrap to 0 if overflow went unnoticed. "12ab" and
// "1s" show that a number must fill the whole value. "--connect --host" lacks a value because the
// next word is an option, while the "-1" after --seed is taken as a value and fails as a number.
// "--port" at the end of the line lacks a value, but "--port=" has an empty one and gets the range
// message.
INSTANTIATE_TEST_SUITE_P(
    Lines, BadArguments,
    ::testing::Values(
        TBad{"", "choose --host or --connect ADDRESS"}, TBad{"--port 4000", "choose --host or --connect ADDRESS"},
        TBad{"--host --connect 127.0.0.1", "--host and --connect exclude each other"},
        TBad{"--connect", "--connect needs a value"}, TBad{"--connect --host", "--connect needs a value"},
        TBad{"--connect example.org", "--connect needs an IPv4 address such as 127.0.0.1, not \"example.org\""},
        TBad{"--connect 127.0.0.256", "--connect needs an IPv4 address such as 127.0.0.1, not \"127.0.0.256\""},
        TBad{"--connect 127.0.1", "--connect needs an IPv4 address such as 127.0.0.1, not \"127.0.1\""},
        TBad{"--connect 1.2.3.4.", "--connect needs an IPv4 address such as 127.0.0.1, not \"1.2.3.4.\""},
        TBad{"--host --port 0", "--port needs a number from 1 to 65535, not \"0\""},
        TBad{"--host --port 65536", "--port needs a number from 1 to 65535, not \"65536\""},
        TBad{"--host --port 12ab", "--port needs a number from 1 to 65535, not \"12ab\""},
        TBad{"--host --port=", "--port needs a number from 1 to 65535, not \"\""},
        TBad{"--host --port", "--port needs a value"}, TBad{"--host --port 1 --port 2", "--port is given twice"},
        TBad{"--host --host", "--host is given twice"},
        TBad{"--host --seed -1", "--seed needs a whole number from 0 up, not \"-1\""},
        TBad{"--host --seed 18446744073709551616",
             "--seed needs a whole number from 0 up, not \"18446744073709551616\""},
        TBad{"--host --level clever", "--level must be easy, normal, hard, random or greedy, not \"clever\""},
        TBad{"--host --level smart", "--level must be easy, normal, hard, random or greedy, not \"smart\""},
        TBad{"--host --think-ms 0", "--think-ms needs milliseconds from 1 to 60000, not \"0\""},
        TBad{"--host --think-ms 1s", "--think-ms needs milliseconds from 1 to 60000, not \"1s\""},
        TBad{"--connect 127.0.0.1 --retry-s 86401", "--retry-s needs seconds from 1 to 86400, not \"86401\""},
        TBad{"--host --retry-s 30", "--retry-s goes with --connect only"},
        TBad{"--connect 127.0.0.1 --no-port-mapping", "--no-port-mapping goes with --host only"},
        TBad{"--host --no-port-mapping=yes", "--no-port-mapping takes no value"},
        TBad{"--host --no-port-mapping --no-port-mapping", "--no-port-mapping is given twice"},
        TBad{"--host --game", "--game needs a value"}, TBad{"--host --game=", "--game needs the game's program"},
        TBad{"--host --delay-ms 60001", "--delay-ms needs milliseconds from 0 to 60000, not \"60001\""},
        TBad{"--host --reveal-ms fast", "--reveal-ms needs milliseconds from 0 to 60000, not \"fast\""},
        TBad{"--host --max-turns 0", "--max-turns needs a number of turns from 1 up, not \"0\""},
        TBad{"--host=yes", "--host takes no value"}, TBad{"--show=1 --host", "--show takes no value"},
        TBad{"--host --colour red", "unknown argument \"--colour\""},
        TBad{"--host 127.0.0.1", "unknown argument \"127.0.0.1\""}));

}  // namespace
