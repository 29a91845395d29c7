#include "bot/Seat.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <iostream>
#include <numeric>
#include <thread>
#include <utility>

#include "game/Texts.h"
#include "game/Unit2.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vcl/Headless.h"
#include "vcl/PortMapping.h"
#include "vcl/Seams.h"
#include "window/Unit1.h"

namespace bot {

namespace {

const char* Named(TResult Result) {
  switch (Result) {
    case TResult::Win: return "WIN";
    case TResult::Loss: return "LOSS";
    case TResult::Draw:
    case TResult::TurnCap: return "DRAW";
    default: return "NONE";
  }
}

}  // namespace

TSeat::TSeat(const TBotOptions& Options) : TSeat(Options, StyleOf(Options.Level, Options.ThinkMs)) {}

TSeat::TSeat(const TBotOptions& Options, TStyle Style) : FOptions(Options), FStyle(std::move(Style)) {
  FSeed = Options.Seed ? *Options.Seed : std::random_device{}();
  FRng.seed(FSeed);
  FSide = Options.Mode == TMode::Host ? TSide::Server : TSide::Client;
}

void TSeat::Say(const std::string& Line) const { std::cout << Line << std::endl; }

int TSeat::Play() {
  if (!FOptions.Game.empty() && !FGame.Start(FOptions.Game)) {
    std::cerr << "tarvenka-bot: cannot start the game's window " << FOptions.Game << std::endl;
    return 1;
  }
  if (!FOptions.Show) RunWithoutDisplay();
  // A person closes every box at once; our own attacks reveal for as long as asked.
  TSeams Seams;
  Seams.ShowMessage = [this](const std::string& Text) { Message(Text); };
  Seams.Sleep = [this](unsigned) { Reveal(); };
  SetSeams(Seams);
  // The window outlives this seat until the program's exit handlers run.
  struct TUnseat {
    ~TUnseat() { SetSeams({}); }
  } Unseat;
  Application.Initialize();
  Application.CreateForm(Form1);
  FSetup = FStyle.Setup(FSide, FRng);
  TakeRole();
  FTimer = new TTimer(Form1);
  FTimer->SetInterval(unsigned(std::clamp(FOptions.DelayMs / 10, 1, 50)));
  FTimer->OnTimer = [this](TObject*) { Tick(); };
  FNextAt = TClock::now();
  // Even a seat that could not be taken runs the loop once: the window is
  // torn down at its end, while the toolkit still stands.
  FRunning = true;
  Application.Run();
  if (FResult == TResult::None) {
    FResult = TResult::OpponentLeft;
    FWhy = "the game ended without a result";
  }
  if (FResult == TResult::Win || FResult == TResult::Loss || FResult == TResult::Draw || FResult == TResult::TurnCap) {
    Say(std::string("RESULT ") + Named(FResult) + " turns=" + std::to_string(FTurns) +
        (FResult == TResult::TurnCap     ? " turn-cap"
         : FLastMessage == YouAreStuck   ? " we-cannot-move"
         : FLastMessage == OpponentStuck ? " opponent-cannot-move"
                                         : ""));
    if (!FDecisionMs.empty()) ReportTimes();
  } else {
    std::cerr << "tarvenka-bot: " << FWhy << std::endl;
  }
  return ExitStatus();
}

void TSeat::ReportTimes() const {
  const double Total = std::accumulate(FDecisionMs.begin(), FDecisionMs.end(), 0.0);
  const double Max = *std::max_element(FDecisionMs.begin(), FDecisionMs.end());
  char Line[128];
  std::snprintf(Line, sizeof Line, "STATS decisions=%zu mean_ms=%.3f max_ms=%.3f", FDecisionMs.size(),
                Total / double(FDecisionMs.size()), Max);
  Say(Line);
  // Each decision as wall-clock and processor time: a loaded machine
  // stretches the first, not the second.
  std::string Times = "TIMES";
  for (std::size_t i = 0; i < FDecisionMs.size(); ++i) {
    std::snprintf(Line, sizeof Line, " %.1f/%.1f", FDecisionMs[i], FDecisionCpuMs[i]);
    Times += Line;
  }
  Say(Times);
}

int TSeat::ExitStatus() const {
  switch (FResult) {
    case TResult::NoConnection: return 2;
    case TResult::OpponentLeft: return 3;
    case TResult::Stuck: return 4;
    default: return 0;
  }
}

bool TSeat::TakeRole() {
  FGiveUpAt = TClock::now() + std::chrono::seconds(FOptions.RetryS);
  Form1->Edit1->SetText(std::to_string(FOptions.Port));
  const std::string Where = FOptions.Address + ":" + std::to_string(FOptions.Port);
  if (FOptions.Mode == TMode::Host) {
    vcl::SetPortMapping(FOptions.PortMapping);
    Form1->Button1->Click();
    if (Role() != TRole::Server) {
      FResult = TResult::NoConnection;
      FWhy = "cannot host on port " + std::to_string(FOptions.Port) + ": " + FLastMessage;
      return false;
    }
    Say("Hosting a game on port " + std::to_string(FOptions.Port) + " (seed " + std::to_string(FSeed) +
        "); in Tarvenka type this computer's address and the port, then click " + ClientButton + ".");
    return true;
  }
  Form1->Edit2->SetText(FOptions.Address);
  Form1->Button2->Click();
  // The caption names the role once the attempt has started; an unusable
  // address leaves it as it was.
  if (Form1->Caption() != ClientCaption && FResult == TResult::None) {
    FResult = TResult::NoConnection;
    FWhy = "cannot connect to " + Where + ": " + FLastMessage;
  }
  if (FResult == TResult::NoConnection) return false;
  Say("Connecting to " + Where + " (seed " + std::to_string(FSeed) + ")");
  return true;
}

void TSeat::Finish(TResult Result, const std::string& Why) {
  if (FResult != TResult::None) return;
  FResult = Result;
  FWhy = Why;
  if (FRunning) Application.Terminate();
}

void TSeat::Message(const std::string& Text) {
  if (FAwaitDetail) {
    // The platform's own words follow the game's notice of a socket error.
    FAwaitDetail = false;
    if (FResult == TResult::NoConnection || FResult == TResult::OpponentLeft) FWhy += ": " + Text;
    return;
  }
  FLastMessage = Text;
  if (Text == YouWon)
    FResult = FResult == TResult::None ? TResult::Win : FResult;
  else if (Text == YouLost)
    FResult = FResult == TResult::None ? TResult::Loss : FResult;
  else if (Text == YouAreStuck || Text == OpponentStuck)
    FResult = FResult == TResult::None ? TResult::Draw : FResult;
  else if (Text == ClientLeft || Text == ClientLinkError)
    Finish(FTurns >= FOptions.MaxTurns && FOptions.MaxTurns > 0 ? TResult::TurnCap : TResult::OpponentLeft,
           "the opponent left the game");
  else if (Text == ServerLinkError) {
    FAwaitDetail = true;
    const std::string Where = FOptions.Address + ":" + std::to_string(FOptions.Port);
    if (FConnected)
      Finish(TResult::OpponentLeft, "the connection to " + Where + " broke");
    else if (FOptions.RetryS > 0 && TClock::now() < FGiveUpAt)
      Redial(Where);
    else
      Finish(TResult::NoConnection, "cannot connect to " + Where);
  } else if (Text.starts_with(ClientJoined))
    Say("A player joined: " + Text.substr(std::strlen(ClientJoined)));
}

// Nobody hosts yet: a person who has just started the game's window may
// still be about to click Server.
void TSeat::Redial(const std::string& Where) {
  if (!FRedialing) Say("No game at " + Where + " yet; trying again every second");
  FRedialing = true;
  FNextAt = TClock::now() + std::chrono::seconds(1);
}

void TSeat::Reveal() {
  if (FAttacked >= 0) {
    const std::string& Shown = Cells[FAttacked]->Caption();
    if (Shown.size() == 1) FMemory.Revealed(FAttacked, Shown[0]);
  }
  if (FOptions.RevealMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(FOptions.RevealMs));
}

void TSeat::Tick() {
  if (FResult != TResult::None) {
    FTimer->SetEnabled(false);
    Application.Terminate();
    return;
  }
  if (!FOptions.Game.empty() && !FGame.Running()) {
    Finish(TResult::OpponentLeft, "the game's window was closed");
    return;
  }
  TellPublicAddress();
  if (TClock::now() < FNextAt) return;
  if (!FClicks.empty()) {
    Click();
    return;
  }
  if (FSide == TSide::Client && !FConnected) {
    if (PeerSocket && PeerSocket->Connected()) {
      FConnected = true;
      Say("Connected; placing pieces");
    } else if (FRedialing && Form1->Button2->Enabled()) {
      Form1->Button2->Click();
      FNextAt = TClock::now() + std::chrono::seconds(1);
    }
    return;
  }
  if (FSide == TSide::Client && Role() == TRole::None) {
    Finish(FTurns >= FOptions.MaxTurns && FOptions.MaxTurns > 0 ? TResult::TurnCap : TResult::OpponentLeft,
           "the opponent closed the connection");
    return;
  }
  if (FPlaced < FSetup.size())
    Setup();
  else
    PlayTurn();
}

// The host's window shows the router's public address in its IP field, as
// it would to a person, who reads it out to the other player.
void TSeat::TellPublicAddress() {
  if (FAddressTold || FSide != TSide::Server || Form1->Edit2->Text().empty()) return;
  FAddressTold = true;
  Say("Public address: " + Form1->Edit2->Text() + " (the other player types it into the IP field, port " +
      std::to_string(FOptions.Port) + ")");
}

void TSeat::Setup() {
  Cells[FSetup[FPlaced++]]->FFOnClick(nullptr);
  FNextAt = TClock::now() + std::chrono::milliseconds(FOptions.DelayMs / 5);
}

bool TSeat::OnTurn(const TView& View) const {
  if (View.Status == YourTurn) return true;
  // The host's first turn: its status line still says it starts, and the
  // opponent's pieces have appeared.
  return View.Status == YouStart && std::ranges::count(View.Cells, EnemyCell) > 0;
}

void TSeat::PlayTurn() {
  const TView View = ReadView(FSide);
  if (!OnTurn(View)) {
    // The client sees the host's setup before the host's first move.
    if (!FMemory.Remembers() && std::ranges::count(View.Cells, EnemyCell) == std::ssize(SetupOrder))
      FMemory.Start(View);
    return;
  }
  if (!FTurnOpen) {
    if (FOptions.MaxTurns > 0 && FTurns >= FOptions.MaxTurns) {
      Finish(TResult::TurnCap, "the turn cap is reached");
      return;
    }
    FMemory.OpponentPlayed(View);
    FTurnOpen = true;
    FRetries = 0;
  }
  // A selection left over from an action that did not go as planned is dropped first.
  for (int i = 0; i < int(BoardSize); ++i)
    if (View.Blue[i] && View.IsOwn(i)) {
      FClicks = {i};
      FAction.reset();
      FNextAt = TClock::now() + std::chrono::milliseconds(FOptions.DelayMs);
      return;
    }
  const auto Started = TClock::now();
  const std::clock_t CpuStarted = std::clock();
  FAction = FStyle.Decide(View, FMemory, FRng);
  FDecisionMs.push_back(std::chrono::duration<double, std::milli>(TClock::now() - Started).count());
  FDecisionCpuMs.push_back(1000.0 * double(std::clock() - CpuStarted) / CLOCKS_PER_SEC);
  if (!FAction) {
    // The game's draw check counts a lake or a diagonal enemy as room to
    // move; a person left with such pieces only could not play on either.
    Finish(TResult::Stuck, "no piece of ours can act, yet the game goes on");
    return;
  }
  const std::vector<int> Clicks = ClicksFor(*FAction, View);
  FClicks.assign(Clicks.begin(), Clicks.end());
  FNextAt = TClock::now() + std::chrono::milliseconds(FOptions.DelayMs);
}

void TSeat::Click() {
  const int Cell = FClicks.front();
  FClicks.pop_front();
  FAttacked = FAction && FAction->Attacks() && Cell == FAction->Target ? Cell : -1;
  Cells[Cell]->FFOnClick(nullptr);
  FAttacked = -1;
  FNextAt = TClock::now() + std::chrono::milliseconds(FOptions.DelayMs);
  if (FClicks.empty() && FResult == TResult::None) TurnDone();
}

void TSeat::TurnDone() {
  const TView View = ReadView(FSide);
  if (OnTurn(View)) {
    // Still on turn: the plan did not end it; decide again, a few times at most.
    if (++FRetries > 3) Finish(TResult::Stuck, "the bot could not end its turn");
    FNextAt = TClock::now();
    return;
  }
  FMemory.OwnTurnEnded(FAction ? *FAction : TAction{}, View);
  FAction.reset();
  FTurnOpen = false;
  ++FTurns;
}

}  // namespace bot
