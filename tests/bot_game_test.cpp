// The bot as a seat at a real game: two bots play a whole game over loopback,
// the bot joins a game hosted by the program itself, and it reports what
// keeps it from playing.
#include <algorithm>
#include <regex>
#include <sstream>

#include "ChildProcess.h"
#include "GameFixture.h"
#include "game/Texts.h"
#include "game/Unit2.h"
#include "vcl/Forms.h"
#include "window/Unit1.h"

namespace {

struct TRun {
  int Status = -1;
  std::string Out;
  std::string Err;
};

std::vector<std::string> Arguments(const std::string& Line) {
  std::istringstream Words(Line);
  std::vector<std::string> Split;
  for (std::string Word; Words >> Word;) Split.push_back(Word);
  return Split;
}

TRun RunBot(const std::string& Line, int TimeoutMs = 20000) {
  TChildProcess Bot;
  TRun Run;
  if (!Bot.Start(BOT_PATH, Arguments(Line)) || !Bot.WaitFinished(std::chrono::milliseconds(TimeoutMs))) return Run;
  Run.Status = Bot.ExitCode();
  Run.Out = Bot.Out();
  Run.Err = Bot.Err();
  return Run;
}

// The bot's last report: "RESULT <outcome> turns=<count>" on a line of its own.
std::smatch ResultLine(const std::string& Out) {
  static const std::regex Result("^RESULT (\\w+) turns=(\\d+)", std::regex::multiline);
  std::smatch Match;
  std::regex_search(Out, Match, Result);
  return Match;
}

std::string ResultOf(const std::string& Out) {
  const std::smatch Match = ResultLine(Out);
  return Match.empty() ? std::string() : Match[1].str();
}

int TurnsOf(const std::string& Out) {
  const std::smatch Match = ResultLine(Out);
  return Match.empty() ? -1 : std::stoi(Match[2].str());
}

bool Contains(const std::string& Text, const std::string& Part) { return Text.find(Part) != std::string::npos; }

TEST(BotGame, TwoBotsPlayAWholeGameOverLoopback) {
  const int Port = FreePort();
  const std::string Fast = " --delay-ms 0 --reveal-ms 0 --max-turns 300 --port " + std::to_string(Port);
  TChildProcess Host;
  ASSERT_TRUE(Host.Start(BOT_PATH, Arguments("--host --no-port-mapping --level hard --think-ms 20 --seed 11" + Fast)));
  ASSERT_TRUE(
      Host.WaitFirstLine(std::chrono::seconds(10)).starts_with("Hosting a game on port " + std::to_string(Port)));
  TChildProcess Guest;
  ASSERT_TRUE(Guest.Start(BOT_PATH, Arguments("--connect 127.0.0.1 --level random --seed 12" + Fast)));
  ASSERT_TRUE(Guest.WaitFinished(std::chrono::seconds(120))) << "the game did not end";
  ASSERT_TRUE(Host.WaitFinished(std::chrono::seconds(10)));
  const std::string HostOut = Host.Out();
  const std::string GuestOut = Guest.Out();
  EXPECT_EQ(Host.ExitCode(), 0) << Host.Err();
  EXPECT_EQ(Guest.ExitCode(), 0) << Guest.Err();
  const std::string HostResult = ResultOf(HostOut);
  const std::string GuestResult = ResultOf(GuestOut);
  ASSERT_FALSE(HostResult.empty()) << HostOut;
  const bool Decided = (HostResult == "WIN" && GuestResult == "LOSS") || (HostResult == "LOSS" && GuestResult == "WIN");
  EXPECT_TRUE(Decided || (HostResult == "DRAW" && GuestResult == "DRAW")) << HostResult << " / " << GuestResult;
  // The host moves first, so it has played as many turns as the guest or one more.
  const int Difference = TurnsOf(HostOut) - TurnsOf(GuestOut);
  EXPECT_TRUE(Difference == 0 || Difference == 1) << HostOut << GuestOut;
  EXPECT_GT(TurnsOf(GuestOut), 0);
  EXPECT_TRUE(Contains(HostOut, "STATS decisions="));
}

class BotAgainstTheProgram : public GameFixture {
protected:
  void TearDown() override {
    Bot.Kill();
    GameFixture::TearDown();
  }

  static int CountShown(int FromRow, int ToRow, const char* Text) {
    int Count = 0;
    for (int i = FromRow * 10; i < (ToRow + 1) * 10; ++i) Count += Cells[i]->Caption() == Text;
    return Count;
  }

  static std::vector<std::string> Captions() {
    std::vector<std::string> Shown;
    Shown.reserve(Cells.size());
    for (const TNLabel* Cell : Cells) Shown.push_back(Cell->Caption());
    return Shown;
  }

  TChildProcess Bot;
};

TEST_F(BotAgainstTheProgram, JoinsSetsUpAndAnswersAMove) {
  const int Port = FreePort();
  Form1->Edit1->SetText(std::to_string(Port));
  Form1->Button1->Click();
  ASSERT_EQ(Role(), TRole::Server);
  // Back row first, so that the front row holds pieces that can move.
  for (int Row = 11; Row >= 8; --Row)
    for (int Col = 0; Col < 10; ++Col) Cells[Row * 10 + Col]->FFOnClick(nullptr);
  ASSERT_EQ(PlacedCount, 40);
  ASSERT_TRUE(Bot.Start(
      BOT_PATH, Arguments("--connect 127.0.0.1 --delay-ms 0 --reveal-ms 0 --seed 4 --port " + std::to_string(Port))));
  ASSERT_TRUE(WaitUntil([] { return BoardReceived && MyTurn; }, std::chrono::seconds(15)));
  EXPECT_EQ(CountShown(0, 3, HiddenPiece), 40) << "the bot fills its four home rows";
  EXPECT_EQ(CountShown(4, 11, HiddenPiece), 0);
  EXPECT_TRUE(std::ranges::any_of(Messages, [](const std::string& Text) {
    return Text.starts_with(ClientJoined) && Text.ends_with("(127.0.0.1)");
  }));

  std::vector<std::string> Before = Captions();
  Cells[80]->FFOnClick(nullptr);
  Cells[70]->FFOnClick(nullptr);
  ASSERT_FALSE(MyTurn);
  Before[70] = Before[80];
  Before[80] = "";
  // The bot answers with a move of its own, and the turn comes back.
  ASSERT_TRUE(WaitUntil([] { return MyTurn; }, std::chrono::seconds(15)));
  EXPECT_EQ(Form1->Label25->Caption(), YourTurn);
  EXPECT_NE(Captions(), Before) << "the bot's board shows its move";
  EXPECT_FALSE(Application.Terminated());
}

TEST_F(BotAgainstTheProgram, KeepsTryingUntilTheGameIsHosted) {
  const int Port = FreePort();
  ASSERT_TRUE(
      Bot.Start(BOT_PATH, Arguments("--connect 127.0.0.1 --retry-s 30 --delay-ms 0 --reveal-ms 0 --seed 4 --port " +
                                    std::to_string(Port))));
  // Refused at first, it waits and tries again rather than giving up.
  const auto Printed = [&](const char* Text) {
    return WaitUntil([&] { return Contains(Bot.Out(), Text); }, std::chrono::seconds(10));
  };
  ASSERT_TRUE(Printed("trying again"));
  Settle(std::chrono::milliseconds(1500));
  EXPECT_FALSE(Bot.WaitFinished(std::chrono::milliseconds(0))) << Bot.Err();
  Form1->Edit1->SetText(std::to_string(Port));
  Form1->Button1->Click();
  ASSERT_EQ(Role(), TRole::Server);
  ASSERT_TRUE(WaitUntil(
      [&] {
        return std::ranges::any_of(Messages, [](const std::string& Text) { return Text.starts_with(ClientJoined); });
      },
      std::chrono::seconds(10)));
  // The host gets its first turn once the bot's setup has arrived.
  for (int Cell = 119; Cell >= 80; --Cell) Cells[Cell]->FFOnClick(nullptr);
  EXPECT_TRUE(WaitUntil([] { return BoardReceived && MyTurn; }, std::chrono::seconds(15)));
  EXPECT_TRUE(Printed("Connected; placing pieces"));
}

TEST_F(BotAgainstTheProgram, GivesUpWhenNobodyHostsInTime) {
  const int Port = FreePort();
  ASSERT_TRUE(Bot.Start(BOT_PATH, Arguments("--connect 127.0.0.1 --retry-s 2 --port " + std::to_string(Port))));
  ASSERT_TRUE(WaitUntil([&] { return Bot.WaitFinished(std::chrono::milliseconds(0)); }, std::chrono::seconds(15)));
  EXPECT_EQ(Bot.ExitCode(), 2);
  EXPECT_TRUE(Contains(Bot.Err(), "cannot connect to 127.0.0.1")) << Bot.Err();
}

// The window that --game opens is a program of its own: once it has ended,
// the bot that waits for the game goes too. A program that ends at once
// stands in for a window the player closes: the bot itself, without arguments.
TEST(BotGame, GoesWhenTheGameItOpenedHasEnded) {
  const std::string Port = std::to_string(FreePort());
  const TRun Run = RunBot(std::string("--game ") + BOT_PATH + " --connect 127.0.0.1 --retry-s 60 --port " + Port);
  EXPECT_EQ(Run.Status, 3) << Run.Err;
  EXPECT_TRUE(Contains(Run.Err, "tarvenka-bot: choose --host or --connect ADDRESS")) << "it was started: " << Run.Err;
  EXPECT_TRUE(Contains(Run.Err, "tarvenka-bot: the game's window was closed")) << Run.Err;
  EXPECT_FALSE(Contains(Run.Out, "RESULT"));
}

TEST(BotErrors, AGameThatCannotBeStartedIsReported) {
  const TRun Run = RunBot("--game /no/such/Tarvenka --connect 127.0.0.1 --retry-s 60");
  EXPECT_EQ(Run.Status, 1);
  EXPECT_TRUE(Contains(Run.Err, "tarvenka-bot: cannot start the game's window /no/such/Tarvenka")) << Run.Err;
  EXPECT_FALSE(Contains(Run.Out, "Connecting"));
}

TEST(BotErrors, ARefusedConnectionIsReported) {
  const int Port = FreePort();
  const TRun Run = RunBot("--connect 127.0.0.1 --port " + std::to_string(Port));
  EXPECT_EQ(Run.Status, 2);
  EXPECT_TRUE(Contains(Run.Err, "tarvenka-bot: cannot connect to 127.0.0.1:" + std::to_string(Port) + ": ")) << Run.Err;
  EXPECT_TRUE(Contains(Run.Err, "odmítnuto")) << Run.Err;
  EXPECT_FALSE(Contains(Run.Out, "RESULT"));
}

TEST(BotErrors, APortInUseIsReported) {
  TListener Taken;
  ASSERT_TRUE(Taken.Listen(0, EveryAddress));
  const TRun Run = RunBot("--host --no-port-mapping --port " + std::to_string(Taken.Port()));
  EXPECT_EQ(Run.Status, 2);
  EXPECT_TRUE(Contains(Run.Err, "tarvenka-bot: cannot host on port " + std::to_string(Taken.Port()) + ": ")) << Run.Err;
}

TEST(BotErrors, BadArgumentsAreReportedBeforeAnythingElse) {
  const TRun Run = RunBot("--connect 127.0.0.1 --port seventy");
  EXPECT_EQ(Run.Status, 1);
  EXPECT_TRUE(Run.Err.starts_with("tarvenka-bot: --port needs a number from 1 to 65535, not \"seventy\"\n")) << Run.Err;
  EXPECT_TRUE(Contains(Run.Err, "--help"));
  const TRun Help = RunBot("--help");
  EXPECT_EQ(Help.Status, 0);
  EXPECT_TRUE(Help.Out.starts_with("Usage: tarvenka-bot"));
}

}  // namespace
