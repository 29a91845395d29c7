// The bot as a seat at a real game: two bots play a whole game over loopback,
// the bot joins a game hosted by the program itself, and it reports what
// keeps it from playing.
#include <QProcess>
#include <QRegularExpression>
#include <QTcpServer>
#include <algorithm>

#include "GameFixture.h"
#include "game/Texts.h"
#include "game/Unit2.h"
#include "vcl/Forms.h"
#include "window/Unit1.h"

namespace {

struct TRun {
  int Status = -1;
  QString Out;
  QString Err;
};

QStringList Arguments(const std::string& Line) { return QString::fromStdString(Line).split(' ', Qt::SkipEmptyParts); }

TRun RunBot(const std::string& Line, int TimeoutMs = 20000) {
  QProcess Bot;
  Bot.start(BOT_PATH, Arguments(Line));
  TRun Run;
  if (!Bot.waitForFinished(TimeoutMs)) {
    Bot.kill();
    Bot.waitForFinished();
    return Run;
  }
  Run.Status = Bot.exitStatus() == QProcess::NormalExit ? Bot.exitCode() : -1;
  Run.Out = QString::fromUtf8(Bot.readAllStandardOutput());
  Run.Err = QString::fromUtf8(Bot.readAllStandardError());
  return Run;
}

QString ResultOf(const QString& Out) {
  const auto Match = QRegularExpression("^RESULT (\\w+) turns=(\\d+)", QRegularExpression::MultilineOption).match(Out);
  return Match.hasMatch() ? Match.captured(1) : QString();
}

int TurnsOf(const QString& Out) {
  const auto Match = QRegularExpression("^RESULT \\w+ turns=(\\d+)", QRegularExpression::MultilineOption).match(Out);
  return Match.hasMatch() ? Match.captured(1).toInt() : -1;
}

TEST(BotGame, TwoBotsPlayAWholeGameOverLoopback) {
  const int Port = FreePort();
  const std::string Fast = " --delay-ms 0 --reveal-ms 0 --max-turns 300 --port " + std::to_string(Port);
  QProcess Host;
  Host.start(BOT_PATH, Arguments("--host --level hard --think-ms 20 --seed 11" + Fast));
  ASSERT_TRUE(Host.waitForReadyRead(10000));
  ASSERT_TRUE(Host.readLine().startsWith("Hosting a game on port " + QByteArray::number(Port)));
  QProcess Guest;
  Guest.start(BOT_PATH, Arguments("--connect 127.0.0.1 --level random --seed 12" + Fast));
  ASSERT_TRUE(Guest.waitForFinished(120000)) << "the game did not end";
  ASSERT_TRUE(Host.waitForFinished(10000));
  const QString HostOut = QString::fromUtf8(Host.readAllStandardOutput());
  const QString GuestOut = QString::fromUtf8(Guest.readAllStandardOutput());
  EXPECT_EQ(Host.exitCode(), 0) << Host.readAllStandardError().toStdString();
  EXPECT_EQ(Guest.exitCode(), 0) << Guest.readAllStandardError().toStdString();
  const QString HostResult = ResultOf(HostOut);
  const QString GuestResult = ResultOf(GuestOut);
  ASSERT_FALSE(HostResult.isEmpty()) << HostOut.toStdString();
  const bool Decided = (HostResult == "WIN" && GuestResult == "LOSS") || (HostResult == "LOSS" && GuestResult == "WIN");
  EXPECT_TRUE(Decided || (HostResult == "DRAW" && GuestResult == "DRAW"))
      << HostResult.toStdString() << " / " << GuestResult.toStdString();
  // The host moves first, so it has played as many turns as the guest or one more.
  const int Difference = TurnsOf(HostOut) - TurnsOf(GuestOut);
  EXPECT_TRUE(Difference == 0 || Difference == 1) << HostOut.toStdString() << GuestOut.toStdString();
  EXPECT_GT(TurnsOf(GuestOut), 0);
  EXPECT_TRUE(HostOut.contains("STATS decisions="));
}

class BotAgainstTheProgram : public GameFixture {
protected:
  void TearDown() override {
    Bot.kill();
    Bot.waitForFinished();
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

  QProcess Bot;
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
  Bot.start(BOT_PATH,
            Arguments("--connect 127.0.0.1 --delay-ms 0 --reveal-ms 0 --seed 4 --port " + std::to_string(Port)));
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
  Bot.start(BOT_PATH, Arguments("--connect 127.0.0.1 --retry-s 30 --delay-ms 0 --reveal-ms 0 --seed 4 --port " +
                                std::to_string(Port)));
  ASSERT_TRUE(Bot.waitForReadyRead(10000));
  // Refused at first, it waits and tries again rather than giving up.
  QByteArray Out;
  const auto Printed = [&](const char* Text) {
    return WaitUntil(
        [&] {
          Out += Bot.readAll();
          return Out.contains(Text);
        },
        std::chrono::seconds(10));
  };
  ASSERT_TRUE(Printed("trying again"));
  Settle(std::chrono::milliseconds(1500));
  EXPECT_EQ(Bot.state(), QProcess::Running);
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
  Bot.start(BOT_PATH, Arguments("--connect 127.0.0.1 --retry-s 2 --port " + std::to_string(Port)));
  ASSERT_TRUE(WaitUntil([&] { return Bot.state() == QProcess::NotRunning; }, std::chrono::seconds(15)));
  EXPECT_EQ(Bot.exitCode(), 2);
  EXPECT_TRUE(Bot.readAllStandardError().contains("cannot connect to 127.0.0.1"));
}

TEST(BotErrors, ARefusedConnectionIsReported) {
  const int Port = FreePort();
  const TRun Run = RunBot("--connect 127.0.0.1 --port " + std::to_string(Port));
  EXPECT_EQ(Run.Status, 2);
  EXPECT_TRUE(Run.Err.contains(QString("tarvenka-bot: cannot connect to 127.0.0.1:%1: ").arg(Port)))
      << Run.Err.toStdString();
  EXPECT_TRUE(Run.Err.contains("odmítnuto")) << Run.Err.toStdString();
  EXPECT_FALSE(Run.Out.contains("RESULT"));
}

TEST(BotErrors, APortInUseIsReported) {
  QTcpServer Taken;
  ASSERT_TRUE(Taken.listen(QHostAddress::AnyIPv4, 0));
  const TRun Run = RunBot("--host --port " + std::to_string(Taken.serverPort()));
  EXPECT_EQ(Run.Status, 2);
  EXPECT_TRUE(Run.Err.contains(QString("tarvenka-bot: cannot host on port %1: ").arg(Taken.serverPort())))
      << Run.Err.toStdString();
}

TEST(BotErrors, BadArgumentsAreReportedBeforeAnythingElse) {
  const TRun Run = RunBot("--connect 127.0.0.1 --port seventy");
  EXPECT_EQ(Run.Status, 1);
  EXPECT_TRUE(Run.Err.startsWith("tarvenka-bot: --port needs a number from 1 to 65535, not \"seventy\"\n"))
      << Run.Err.toStdString();
  EXPECT_TRUE(Run.Err.contains("--help"));
  const TRun Help = RunBot("--help");
  EXPECT_EQ(Help.Status, 0);
  EXPECT_TRUE(Help.Out.startsWith("Usage: tarvenka-bot"));
}

}  // namespace
