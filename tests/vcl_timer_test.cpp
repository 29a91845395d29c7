// The platform's timer: it calls its handler on the user-interface thread at
// its interval while enabled, and never while disabled or with no interval.
#include <stdexcept>

#include "GameFixture.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "window/Unit1.h"

namespace {

// Counts the handler's calls to judge a timer. Setup leaves the timer disabled with a counting
// handler, so a test picks the interval and then enables it. Ticks are awaited for up to two
// seconds, while silence is checked over 60 ms.
class TimerTest : public GameFixture {
protected:
  void SetUp() override {
    GameFixture::SetUp();
    // Form1 owns the timer and destroys it, so the fixture keeps a plain pointer.
    Timer = new TTimer(Form1);
    Timer->SetEnabled(false);
    Timer->OnTimer = [this](TObject* Sender) {
      EXPECT_EQ(Sender, Timer);
      ++Ticks;
    };
  }

  TTimer* Timer = nullptr;
  int Ticks = 0;
};

TEST_F(TimerTest, StartsEnabledWithASecond) {
  TTimer Fresh(nullptr);
  EXPECT_TRUE(Fresh.Enabled());
  EXPECT_EQ(Fresh.Interval(), 1000u);
}

TEST_F(TimerTest, TicksWhileEnabledAndStopsWhenDisabled) {
  Timer->SetInterval(10);
  Settle(std::chrono::milliseconds(60));
  EXPECT_EQ(Ticks, 0) << "a disabled timer stays quiet";
  Timer->SetEnabled(true);
  ASSERT_TRUE(WaitUntil([&] { return Ticks >= 3; }, std::chrono::seconds(2)));
  Timer->SetEnabled(false);
  // Read after disabling, so ticks beyond the third that came earlier do no harm.
  const int Seen = Ticks;
  Settle(std::chrono::milliseconds(60));
  EXPECT_EQ(Ticks, Seen);
}

TEST_F(TimerTest, NoIntervalNoTicks) {
  Timer->SetInterval(0);
  Timer->SetEnabled(true);
  Settle(std::chrono::milliseconds(60));
  EXPECT_EQ(Ticks, 0);
  Timer->SetInterval(5);
  EXPECT_TRUE(WaitUntil([&] { return Ticks >= 1; }, std::chrono::seconds(2)));
}

TEST_F(TimerTest, AFailingHandlerIsReportedAndTheTimerGoesOn) {
  Timer->OnTimer = [this](TObject*) {
    // Counted before the throw, so a second tick shows that the timer outlived the first
    // exception.
    ++Ticks;
    throw std::runtime_error("Chyba v časovači");
  };
  Timer->SetInterval(5);
  Timer->SetEnabled(true);
  ASSERT_TRUE(WaitUntil([&] { return Ticks >= 2; }, std::chrono::seconds(2)));
  ASSERT_FALSE(Messages.empty());
  EXPECT_EQ(Messages.front(), "Chyba v časovači");
}

}  // namespace
