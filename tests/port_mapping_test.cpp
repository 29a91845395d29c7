// Hosting where no router answers: the game hosts as before, without waiting
// for one, one line on standard error says why nothing is forwarded, the IP
// field stays empty, and the program still ends at once. Also with the
// option that asks no router at all. Runs in a network of its own with no
// gateway (with_no_gateway.sh).
#include <unistd.h>

#include <cstdio>
#include <sstream>
#include <thread>

#include "ChildProcess.h"
#include "GameFixture.h"
#include "game/Texts.h"
#include "game/Unit2.h"
#include "vcl/PortMapping.h"
#include "window/Unit1.h"

namespace {

constexpr char Prefix[] = "port mapping: ";

std::vector<std::string> MappingLines(const std::string& Text) {
  std::istringstream Lines(Text);
  std::vector<std::string> Found;
  for (std::string Line; std::getline(Lines, Line);)
    if (Line.starts_with(Prefix)) Found.push_back(Line);
  return Found;
}

// This process's standard error, caught in a file for as long as it lives.
class TCaughtErrors {
public:
  TCaughtErrors() : FFile(std::tmpfile()), FSaved(dup(2)) {
    std::fflush(stderr);
    dup2(fileno(FFile), 2);
  }
  ~TCaughtErrors() {
    dup2(FSaved, 2);
    close(FSaved);
    std::fclose(FFile);
  }
  TCaughtErrors(const TCaughtErrors&) = delete;
  TCaughtErrors& operator=(const TCaughtErrors&) = delete;

  std::string Text() const {
    std::string All;
    char Chunk[4096];
    for (off_t At = 0;;) {
      const ssize_t Got = pread(fileno(FFile), Chunk, sizeof Chunk, At);
      if (Got <= 0) return All;
      All.append(Chunk, std::size_t(Got));
      At += Got;
    }
  }

private:
  std::FILE* FFile;
  int FSaved;
};

class HostingWithoutRouter : public GameFixture {
protected:
  void Host(bool Mapping) {
    vcl::SetPortMapping(Mapping);
    Form1->Edit1->SetText(std::to_string(Port));
    Form1->Button1->Click();
  }

  // The server takes its opponent while the router is asked or after.
  void ExpectHostingAsBefore() {
    ASSERT_EQ(Role(), TRole::Server);
    ASSERT_EQ(Messages, std::vector<std::string>{ServerOpened + std::to_string(Port)});
    ScriptedPeer Peer;
    ASSERT_TRUE(Peer.Connect(Port));
    ASSERT_TRUE(WaitUntil([&] { return Messages.size() == 2; }));
    EXPECT_TRUE(Messages[1].starts_with(ClientJoined)) << Messages[1];
  }

  const int Port = FreePort();
  TCaughtErrors Errors;
};

TEST_F(HostingWithoutRouter, OneLineSaysNothingIsForwardedAndTheIpFieldStaysEmpty) {
  Host(true);
  ExpectHostingAsBefore();
  ASSERT_TRUE(WaitUntil([&] { return !MappingLines(Errors.Text()).empty(); }, std::chrono::seconds(20)));
  // Anything the worker would still hand over has come by now.
  Settle(std::chrono::milliseconds(500));
  const auto Lines = MappingLines(Errors.Text());
  ASSERT_EQ(Lines.size(), 1u) << Errors.Text();
  EXPECT_EQ(Lines[0], "port mapping: no gateway");
  EXPECT_EQ(Form1->Edit2->Text(), "");
  EXPECT_EQ(ShownText(*Form1->Edit2), "");
}

TEST_F(HostingWithoutRouter, SwitchedOffItSaysSoAndAsksNobody) {
  Host(false);
  ExpectHostingAsBefore();
  Settle(std::chrono::milliseconds(500));
  EXPECT_EQ(MappingLines(Errors.Text()), std::vector<std::string>{"port mapping: off"});
  EXPECT_EQ(Form1->Edit2->Text(), "");
}

// The bot hosting as a program of its own: its first line comes as before,
// one line tells the port mapping, no public address is printed, and it ends
// as soon as its opponent has left, without waiting for a router.
struct TBotCase {
  const char* Name;
  std::string Options;
  std::string Line;  // the port mapping's line, or the start of it
};

// Another program's output, looked at until Condition holds or the time is up.
bool PollUntil(const std::function<bool()>& Condition, std::chrono::milliseconds Timeout = std::chrono::seconds(5)) {
  const auto Until = std::chrono::steady_clock::now() + Timeout;
  while (!Condition()) {
    if (std::chrono::steady_clock::now() > Until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

void PrintTo(const TBotCase& Case, std::ostream* Out) { *Out << Case.Name; }

class BotHostingWithoutRouter : public ::testing::TestWithParam<TBotCase> {};

TEST_P(BotHostingWithoutRouter, HostsAtOnceAndEndsWithItsOpponent) {
  const int Port = FreePort();
  std::vector<std::string> Arguments{"--host", "--port", std::to_string(Port), "--delay-ms", "0"};
  if (!GetParam().Options.empty()) Arguments.push_back(GetParam().Options);
  TChildProcess Bot;
  ASSERT_TRUE(Bot.Start(BOT_PATH, Arguments));
  ASSERT_TRUE(Bot.WaitFirstLine(std::chrono::seconds(20)).starts_with("Hosting a game on port " + std::to_string(Port)))
      << Bot.Err();
  ASSERT_TRUE(PollUntil([&] { return !MappingLines(Bot.Err()).empty(); }, std::chrono::seconds(20))) << Bot.Err();
  {
    ScriptedPeer Opponent;
    ASSERT_TRUE(Opponent.Connect(Port));
    ASSERT_TRUE(PollUntil([&] { return Bot.Out().find("A player joined") != std::string::npos; })) << Bot.Out();
  }
  // A bound only against a hang: the exit waits at most 2 s for a router.
  ASSERT_TRUE(Bot.WaitFinished(std::chrono::seconds(10)));
  EXPECT_EQ(Bot.ExitCode(), 3) << Bot.Err();
  const auto Lines = MappingLines(Bot.Err());
  ASSERT_EQ(Lines.size(), 1u) << Bot.Err();
  EXPECT_TRUE(Lines[0].starts_with(GetParam().Line)) << Lines[0];
  EXPECT_EQ(Bot.Out().find("Public address"), std::string::npos) << Bot.Out();
}

INSTANTIATE_TEST_SUITE_P(Options, BotHostingWithoutRouter,
                         ::testing::Values(TBotCase{"Asking", "", "port mapping: no gateway"},
                                           TBotCase{"SwitchedOff", "--no-port-mapping", "port mapping: off"}),
                         [](const auto& Info) { return std::string(Info.param.Name); });

}  // namespace
