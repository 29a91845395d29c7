// tarvenka-sparring: a pool member, or a level, at a seat over the network,
// for bot/match. Takes the bot's options and --style NAME.
#include <algorithm>
#include <iostream>
#include <string>
#include <vector>

#include "Pool.h"
#include "bot/Options.h"
#include "bot/Seat.h"

int main(int argc, char** argv) {
  std::vector<std::string> Args(argv + 1, argv + argc);
  std::string Name = "normal";
  if (const auto At = std::ranges::find(Args, "--style"); At != Args.end() && At + 1 != Args.end()) {
    Name = *(At + 1);
    Args.erase(At, At + 2);
  }
  const bot::TParsedOptions Parsed = bot::ParseOptions(Args);
  if (!Parsed.Options || Parsed.Options->Help) {
    std::cerr << "usage: tarvenka-sparring --style NAME [tarvenka-bot's options]\n" << Parsed.Error << "\n";
    return 1;
  }
  const auto Style = bot::pool::StyleNamed(Name, Parsed.Options->ThinkMs);
  if (!Style) {
    std::cerr << "tarvenka-sparring: no style named " << Name << "\n";
    return 1;
  }
  bot::TSeat Seat(*Parsed.Options, *Style);
  return Seat.Play();
}
