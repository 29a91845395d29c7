#pragma once
// The bot's command line.
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "bot/Strategy.h"
#include "game/Texts.h"

namespace bot {

enum class TMode { Host, Connect };

struct TBotOptions {
  bool Help = false;
  TMode Mode = TMode::Host;
  std::string Address;                // dotted IPv4, for --connect
  int Port = std::atoi(PortAtStart);  // what the game's window offers
  std::optional<std::uint64_t> Seed;
  bool Show = false;
  TLevel Level = TLevel::Normal;
  int ThinkMs = 1000;       // the hard level's budget for a decision
  int RetryS = 0;           // how long --connect keeps trying; 0: once
  int DelayMs = 600;        // before each click on the board
  int RevealMs = 3000;      // how long our attack shows the attacked piece
  int MaxTurns = 0;         // own turns before the game counts as a draw; 0: no cap
  std::string Game;         // the game's window to open first; the bot goes when it is closed
  bool PortMapping = true;  // hosting asks the home router to forward the port
};

struct TParsedOptions {
  std::optional<TBotOptions> Options;
  std::string Error;  // why there are none
};

TParsedOptions ParseOptions(const std::vector<std::string>& Args);

std::string UsageText();

}  // namespace bot
