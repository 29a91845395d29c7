#include "bot/Options.h"

#include <charconv>
#include <limits>
#include <set>

#include "game/Texts.h"

namespace bot {

namespace {

std::optional<long long> Number(const std::string& Text, long long Low, long long High) {
  long long Value = 0;
  const auto [End, Error] = std::from_chars(Text.data(), Text.data() + Text.size(), Value);
  if (Text.empty() || Error != std::errc() || End != Text.data() + Text.size() || Value < Low || Value > High)
    return std::nullopt;
  return Value;
}

bool DottedIPv4(const std::string& Text) {
  int Parts = 0;
  std::size_t Start = 0;
  while (true) {
    const std::size_t Dot = Text.find('.', Start);
    const std::string Part = Text.substr(Start, Dot == std::string::npos ? std::string::npos : Dot - Start);
    if (Part.empty() || Part.size() > 3 || !Number(Part, 0, 255)) return false;
    ++Parts;
    if (Dot == std::string::npos) break;
    Start = Dot + 1;
  }
  return Parts == 4;
}

std::string Quoted(const std::string& Text) { return "\"" + Text + "\""; }

}  // namespace

TParsedOptions ParseOptions(const std::vector<std::string>& Args) {
  TBotOptions Options;
  bool Host = false;
  bool Connect = false;
  std::set<std::string> Seen;
  for (const std::string& Arg : Args)
    if (Arg == "--help" || Arg == "-h") {
      Options.Help = true;
      return {Options, {}};
    }
  for (std::size_t i = 0; i < Args.size(); ++i) {
    std::string Name = Args[i];
    std::optional<std::string> Inline;
    if (const auto Equals = Name.find('='); Name.starts_with("--") && Equals != std::string::npos) {
      Inline = Name.substr(Equals + 1);
      Name = Name.substr(0, Equals);
    }
    const auto Flag = [&]() -> std::optional<std::string> {
      if (Inline) return Name + " takes no value";
      return std::nullopt;
    };
    const auto Value = [&](std::string& Into) -> std::optional<std::string> {
      if (Inline) {
        Into = *Inline;
        return std::nullopt;
      }
      if (i + 1 >= Args.size() || Args[i + 1].starts_with("--")) return Name + " needs a value";
      Into = Args[++i];
      return std::nullopt;
    };
    if (!Seen.insert(Name).second && Name.starts_with("--")) return {std::nullopt, Name + " is given twice"};
    std::string Text;
    std::optional<std::string> Error;
    if (Name == "--host") {
      Error = Flag();
      Host = true;
    } else if (Name == "--no-port-mapping") {
      Error = Flag();
      Options.PortMapping = false;
    } else if (Name == "--show") {
      Error = Flag();
      Options.Show = true;
    } else if (Name == "--connect") {
      Error = Value(Text);
      if (!Error) {
        if (Text == "localhost") Text = "127.0.0.1";
        if (!DottedIPv4(Text)) Error = "--connect needs an IPv4 address such as 127.0.0.1, not " + Quoted(Text);
        Options.Address = Text;
        Connect = true;
      }
    } else if (Name == "--port") {
      Error = Value(Text);
      if (!Error) {
        if (const auto Port = Number(Text, 1, 65535))
          Options.Port = int(*Port);
        else
          Error = "--port needs a number from 1 to 65535, not " + Quoted(Text);
      }
    } else if (Name == "--seed") {
      Error = Value(Text);
      if (!Error) {
        std::uint64_t Seed = 0;
        const auto [End, Fault] = std::from_chars(Text.data(), Text.data() + Text.size(), Seed);
        if (Text.empty() || Fault != std::errc() || End != Text.data() + Text.size())
          Error = "--seed needs a whole number from 0 up, not " + Quoted(Text);
        else
          Options.Seed = Seed;
      }
    } else if (Name == "--level") {
      Error = Value(Text);
      if (!Error) {
        if (const auto Level = LevelNamed(Text))
          Options.Level = *Level;
        else
          Error = "--level must be easy, normal, hard, random or greedy, not " + Quoted(Text);
      }
    } else if (Name == "--think-ms") {
      Error = Value(Text);
      if (!Error) {
        if (const auto Ms = Number(Text, 1, 60000))
          Options.ThinkMs = int(*Ms);
        else
          Error = "--think-ms needs milliseconds from 1 to 60000, not " + Quoted(Text);
      }
    } else if (Name == "--retry-s") {
      Error = Value(Text);
      if (!Error) {
        if (const auto Seconds = Number(Text, 1, 86400))
          Options.RetryS = int(*Seconds);
        else
          Error = "--retry-s needs seconds from 1 to 86400, not " + Quoted(Text);
      }
    } else if (Name == "--game") {
      Error = Value(Text);
      if (!Error && Text.empty()) Error = "--game needs the game's program";
      Options.Game = Text;
    } else if (Name == "--delay-ms" || Name == "--reveal-ms") {
      Error = Value(Text);
      if (!Error) {
        if (const auto Ms = Number(Text, 0, 60000))
          (Name == "--delay-ms" ? Options.DelayMs : Options.RevealMs) = int(*Ms);
        else
          Error = Name + " needs milliseconds from 0 to 60000, not " + Quoted(Text);
      }
    } else if (Name == "--max-turns") {
      Error = Value(Text);
      if (!Error) {
        if (const auto Turns = Number(Text, 1, std::numeric_limits<int>::max()))
          Options.MaxTurns = int(*Turns);
        else
          Error = "--max-turns needs a number of turns from 1 up, not " + Quoted(Text);
      }
    } else {
      Error = "unknown argument " + Quoted(Args[i]);
    }
    if (Error) return {std::nullopt, *Error};
  }
  if (Host && Connect) return {std::nullopt, "--host and --connect exclude each other"};
  if (!Host && !Connect) return {std::nullopt, "choose --host or --connect ADDRESS"};
  if (Host && Options.RetryS > 0) return {std::nullopt, "--retry-s goes with --connect only"};
  if (Connect && !Options.PortMapping) return {std::nullopt, "--no-port-mapping goes with --host only"};
  Options.Mode = Host ? TMode::Host : TMode::Connect;
  return {Options, {}};
}

std::string UsageText() {
  return R"(Usage: tarvenka-bot --connect ADDRESS [--port N] [options]
       tarvenka-bot --host [--port N] [options]

A computer opponent for Tarvenka. It takes a seat in a normal game over the
network: start Tarvenka and click )" +
         Quoted(ServerButton) + R"(, then run
    tarvenka-bot --connect 127.0.0.1
or run
    tarvenka-bot --host
and click )" +
         Quoted(ClientButton) + R"( in Tarvenka with the IP 127.0.0.1.

  --connect ADDRESS  join the Tarvenka that hosts at this IPv4 address
  --host             host the game; a player joins with )" +
         Quoted(ClientButton) + R"(
  --port N           the port of the game, 1 to 65535 (default )" +
         PortAtStart + R"()
  --no-port-mapping  with --host, do not ask the home router to forward the
                     port (by default it is asked, and the public address it
                     gives is printed)
  --level NAME       easy, normal (default) or hard
  --think-ms N       how long the hard level thinks per move (default 1000)
  --retry-s N        with --connect, keep trying for up to N seconds until
                     the game is hosted
  --game PROGRAM     open the game's window PROGRAM first, and end when it
                     is closed (with --connect and --retry-s: one click to
                     play against the computer)
  --seed N           play a reproducible game
  --show             show the bot's own window
  --help             print this help

For matches between bots (the levels random and greedy are baselines):
  --delay-ms N       wait before each click, in milliseconds (default 600)
  --reveal-ms N      how long an attack shows the attacked piece (default 3000)
  --max-turns N      after N own turns the game ends as a draw

The bot prints the result as a line RESULT WIN, RESULT LOSS or RESULT DRAW.
Exit status: 0 the game ended, 1 bad arguments or a --game that cannot be
started, 2 no connection, 3 the opponent left before the end (or closed the
window that --game opened), 4 the bot could not play on.
)";
}

}  // namespace bot
