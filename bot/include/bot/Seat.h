#pragma once
// The bot's seat at a game: it runs the game's own window without showing it
// (unless asked), clicks its buttons and cells as a person would, answers the
// message boxes and reads the window to decide.
#include <chrono>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "bot/Memory.h"
#include "bot/Options.h"
#include "bot/Strategy.h"
#include "vcl/Companion.h"

class TTimer;

namespace bot {

enum class TResult { None, Win, Loss, Draw, TurnCap, OpponentLeft, NoConnection, Stuck };

class TSeat {
public:
  explicit TSeat(const TBotOptions& Options);
  TSeat(const TBotOptions& Options, TStyle Style);
  // Plays one game to its end; returns the exit status.
  int Play();

  TResult Result() const { return FResult; }
  int TurnsPlayed() const { return FTurns; }

private:
  using TClock = std::chrono::steady_clock;

  bool TakeRole();
  void Tick();
  void TellPublicAddress();
  void Setup();
  void PlayTurn();
  void Click();
  void TurnDone();
  bool OnTurn(const TView& View) const;
  void Message(const std::string& Text);
  void Reveal();
  void Finish(TResult Result, const std::string& Why);
  void Say(const std::string& Line) const;
  void Redial(const std::string& Where);
  void ReportTimes() const;
  int ExitStatus() const;

  TBotOptions FOptions;
  TStyle FStyle;
  TSide FSide = TSide::Server;
  TRng FRng;
  std::uint64_t FSeed = 0;
  TMemory FMemory;
  TTimer* FTimer = nullptr;
  bool FRunning = false;

  std::vector<int> FSetup;
  std::size_t FPlaced = 0;
  bool FConnected = false;
  bool FTurnOpen = false;
  std::optional<TAction> FAction;
  std::deque<int> FClicks;
  int FAttacked = -1;
  int FRetries = 0;
  TClock::time_point FNextAt;

  TResult FResult = TResult::None;
  std::string FWhy;
  std::string FLastMessage;
  bool FAwaitDetail = false;
  int FTurns = 0;
  std::vector<double> FDecisionMs;
  std::vector<double> FDecisionCpuMs;
  bool FRedialing = false;
  bool FAddressTold = false;
  TCompanion FGame;
  TClock::time_point FGiveUpAt;
};

}  // namespace bot
