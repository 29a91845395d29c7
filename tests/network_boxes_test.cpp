// Boxes that input from the network opens never pile up, one inside another:
// the end of the game is told in one box, after which nothing more from the
// peer is taken in, and connections that come in a flood are announced one
// box at a time while the game's peer is served as ever.
#include <atomic>
#include <optional>
#include <thread>

#include "BoxFloods.h"

namespace {

using namespace std::chrono_literals;

// Sends one message over and over from a thread of its own, each copy in a
// write of its own with a pause between, so that copies keep arriving while
// a box stands.
class TRepeater {
public:
  TRepeater(ScriptedPeer& Peer, std::string Message, int Times)
      : FThread([this, &Peer, Message = std::move(Message), Times] {
          for (int i = 0; i < Times && Peer.SendAll(Message); ++i) std::this_thread::sleep_for(1ms);
          FDone = true;
        }) {}
  ~TRepeater() { FThread.join(); }
  TRepeater(const TRepeater&) = delete;
  TRepeater& operator=(const TRepeater&) = delete;

  bool Done() const { return FDone; }

private:
  std::atomic<bool> FDone{false};
  std::thread FThread;
};

// The client's board that leaves the server, after its first move, nothing
// but its minefields and its flag.
std::string NoMoveLeft() {
  std::string Image = SetupImage(0);
  for (int i = 80; i < 89; ++i) Image[std::size_t(i)] = char(SetupOrder[std::size_t(i - 80)] | 0x80);
  return Image;
}

struct TEndCase {
  const char* Name;
  std::string Repeated;
  const char* Box;
  std::string Answer;  // what the peer gets in return
};

void PrintTo(const TEndCase& Case, std::ostream* Out) { *Out << Case.Name; }

// The server has made its first move: the peer's turn.
class EndTest : public PlayingServerTest {
protected:
  void SetUp() override {
    PlayingServerTest::SetUp();
    Cells[89]->FFOnClick(nullptr);
    Cells[79]->FFOnClick(nullptr);
    ASSERT_EQ(Client.WaitReceived(5 + BoardSize).size(), 5 + BoardSize);
    Client.Forget();
    WhileMessageShown = [this](const std::string& Text) {
      Boxes.Stand(Text);
      EndedWhileStanding = EndedWhileStanding || Application.Terminated();
    };
  }

  // One box told the end, and closing it ended the program.
  void ExpectToldOnce(const char* Box) {
    EXPECT_EQ(Messages, std::vector<std::string>{Box});
    EXPECT_EQ(Boxes.MostAtOnce(), 1u);
    EXPECT_FALSE(EndedWhileStanding) << "the program is asked to end only once its box is closed";
    EXPECT_TRUE(Application.Terminated());
  }

  TStandingBoxes Boxes;
  bool EndedWhileStanding = false;
};

class EndRepeated : public EndTest, public ::testing::WithParamInterface<TEndCase> {};

TEST_P(EndRepeated, IsToldInOneBoxAndNothingAfterItIsTakenIn) {
  const TEndCase& Case = GetParam();
  Messages.clear();
  const TRepeater Peer(Client, Case.Repeated, 400);
  Boxes.Then([&] { return Peer.Done(); });
  Boxes.ThenSettle(300ms);
  ASSERT_TRUE(WaitUntil([&] { return Boxes.Advance() && !Messages.empty() && !Boxes.AnyStanding(); }, 90s));
  ExpectToldOnce(Case.Box);
  Settle(300ms);
  EXPECT_EQ(Client.Received(), Case.Answer);
}

INSTANTIATE_TEST_SUITE_P(Repeated, EndRepeated,
                         ::testing::Values(TEndCase{"LossNotice", "prohra", YouLost, ""},
                                           TEndCase{"DrawNotice", "remiza2", OpponentStuck, ""},
                                           TEndCase{"BoardThatLeavesNoMove", NoMoveLeft(), YouAreStuck, "remiza2"}),
                         [](const ::testing::TestParamInfo<TEndCase>& Info) { return std::string(Info.param.Name); });

// The player takes the flag; the peer answers with loss notices of its own
// while the box stands.
TEST_F(EndTest, TheFlagTakenIsToldInOneBoxWhateverThePeerSendsMeanwhile) {
  // The peer's turn leaves its flag above the server's piece at (7,9).
  std::string Turn = SetupImage(0);
  const std::string Server = SetupImage(8, 0x80);
  std::copy(Server.begin() + 80, Server.end(), Turn.begin() + 80);
  std::swap(Turn[79], Turn[89]);
  std::swap(Turn[0], Turn[69]);
  Client.Send(Turn);
  ASSERT_TRUE(WaitUntil([] { return MyTurn; }));
  Messages.clear();
  std::optional<TRepeater> Peer;
  Boxes.Then([] { return true; }, [&] { Peer.emplace(Client, "prohra", 400); });
  Boxes.Then([&] { return Peer->Done(); });
  Boxes.ThenSettle(300ms);
  Cells[79]->FFOnClick(nullptr);
  Cells[69]->FFOnClick(nullptr);
  ExpectToldOnce(YouWon);
  EXPECT_EQ(Client.WaitReceived(5 + 6 + BoardSize), SelectionMessage(7, 9) + "prohra" + std::string(BoardText()));
}

TEST_P(FloodTest, OneBoxOfAKindStandsAndTheGamesPeerIsServed) { Flood("127.0.0.1"); }

INSTANTIATE_TEST_SUITE_P(Phases, FloodTest, ::testing::ValuesIn(FloodCases()), FloodCaseName);

}  // namespace
