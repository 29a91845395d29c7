// tarvenka-bot: a computer opponent that takes a seat in a game over the network.
#include <iostream>
#include <string>
#include <vector>

#include "bot/Options.h"
#include "bot/Seat.h"

int main(int argc, char** argv) {
  const std::vector<std::string> Args(argv + 1, argv + argc);
  const bot::TParsedOptions Parsed = bot::ParseOptions(Args);
  if (!Parsed.Options) {
    std::cerr << "tarvenka-bot: " << Parsed.Error << "\nTry 'tarvenka-bot --help'.\n";
    return 1;
  }
  if (Parsed.Options->Help) {
    std::cout << bot::UsageText();
    return 0;
  }
  bot::TSeat Seat(*Parsed.Options);
  return Seat.Play();
}
