// The main window against peers that are broken or hostile, over real
// loopback sockets: floods, cut-off messages, connection storms, hang-ups at
// awkward moments and selections outside the board. The program must keep
// running, keep its own state and stay bounded in memory.
#include <algorithm>
#include <array>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <thread>

#include "GameFixture.h"
#include "Images.h"
#include "ThisProcess.h"
#include "game/Geometry.h"
#include "game/Texts.h"
#include "game/Unit2.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "window/Unit1.h"

namespace {

std::size_t LengthOf(unsigned char First) {
  switch (First) {
    case 'p': return 6;
    case 'r': return 7;
    case 'B': return 5;
    case 'S': return 1;
    default: return BoardSize;
  }
}

// Everything of the local game that a peer must not be able to take away.
struct TLocalState {
  TBoard Image{};
  std::array<std::string, BoardSize> Captions;
  std::array<TColor, BoardSize> Colours{};
  std::array<std::string, 11> CounterCaptions;
  int Placed = 0;
  int Row = 0;
  int Col = 0;
  int Total = 0;
  bool Turn = false;
  bool Received = false;
  bool SetupDone = false;
  int OppRow = 0;
  int OppCol = 0;
  std::string Status;

  static TLocalState Take() {
    TLocalState State;
    State.Image = Board;
    for (std::size_t i = 0; i < BoardSize; ++i) {
      State.Captions[i] = Cells[i]->Caption();
      State.Colours[i] = Cells[i]->Color();
    }
    for (std::size_t k = 0; k < Counters.size(); ++k) State.CounterCaptions[k] = Counters[k]->Caption();
    State.Placed = PlacedCount;
    State.Row = SelRow;
    State.Col = SelCol;
    State.Total = PieceTotal;
    State.Turn = MyTurn;
    State.Received = BoardReceived;
    State.SetupDone = ServerSetupDone;
    State.OppRow = OppSelRow;
    State.OppCol = OppSelCol;
    State.Status = StatusLine->Caption();
    return State;
  }
};

void ExpectSameState(const TLocalState& Before, const TLocalState& After) {
  for (std::size_t i = 0; i < BoardSize; ++i) {
    EXPECT_EQ(int(After.Image[i]), int(Before.Image[i])) << "Board[" << i << "]";
    EXPECT_EQ(After.Captions[i], Before.Captions[i]) << "caption of cell " << i;
    EXPECT_EQ(After.Colours[i], Before.Colours[i]) << "colour of cell " << i;
  }
  EXPECT_EQ(After.CounterCaptions, Before.CounterCaptions);
  EXPECT_EQ(After.Placed, Before.Placed);
  EXPECT_EQ(After.Row, Before.Row);
  EXPECT_EQ(After.Col, Before.Col);
  EXPECT_EQ(After.Total, Before.Total);
  EXPECT_EQ(After.Turn, Before.Turn);
  EXPECT_EQ(After.Received, Before.Received);
  EXPECT_EQ(After.SetupDone, Before.SetupDone);
  EXPECT_EQ(After.OppRow, Before.OppRow);
  EXPECT_EQ(After.OppCol, Before.OppCol);
  EXPECT_EQ(After.Status, Before.Status);
}

// What holds whatever a peer has sent: every caption as its board byte gives
// it, lakes in their colour, the opponent's selection on the board, counters
// that are numbers.
void ExpectConsistent() {
  for (std::size_t i = 0; i < BoardSize; ++i) {
    const unsigned char Byte = Board[i];
    const std::string Expected = Byte == ' ' ? "" : (Byte & 0x80) ? HiddenPiece : std::string(1, char(Byte));
    EXPECT_EQ(Cells[i]->Caption(), Expected) << "cell " << i << ", byte " << int(Byte);
    if (IsLake(int(i) / 10, int(i) % 10)) {
      EXPECT_EQ(Cells[i]->Color(), clMaroon) << "lake " << i;
    }
  }
  EXPECT_TRUE(OppSelRow >= 0 && OppSelRow < BoardRows && OppSelCol >= 0 && OppSelCol < BoardCols);
  for (TLabel* Counter : Counters) {
    const std::string& Text = Counter->Caption();
    EXPECT_TRUE(!Text.empty() && std::ranges::all_of(Text, [](char Digit) { return Digit >= '0' && Digit <= '9'; }))
        << Text;
  }
}

class HostileServer : public GameFixture {
protected:
  void SetUp() override {
    GameFixture::SetUp();
    Form1->Edit1->SetText(std::to_string(Port));
    Form1->Button1->Click();
    ASSERT_EQ(Role(), TRole::Server) << (Messages.empty() ? "" : Messages.back());
  }

  std::size_t Count(const std::string& Text) const { return std::size_t(std::ranges::count(Messages, Text)); }
  std::size_t Announcements() const {
    return std::size_t(
        std::ranges::count_if(Messages, [](const std::string& Text) { return Text.starts_with(ClientJoined); }));
  }

  // Connects the opponent and waits until the server has announced it.
  void Join(ScriptedPeer& Peer) {
    const std::size_t Before = Announcements();
    ASSERT_TRUE(Peer.Connect(Port));
    ASSERT_TRUE(WaitUntil([&] { return Announcements() > Before; }));
  }

  const int Port = FreePort();
  ScriptedPeer Client;
};

// Both setups done and exchanged; the server is on turn.
class HostilePlay : public HostileServer {
protected:
  void SetUp() override {
    HostileServer::SetUp();
    PlaceAll(8);
    Join(Client);
    Client.Send(SetupImage(0));
    ASSERT_EQ(Client.WaitReceived(BoardSize), SetupImage(8));
    ASSERT_TRUE(WaitUntil([] { return MyTurn; }));
    Client.Forget();
  }

  // The server moves (8,9) up to (7,9): the turn passes to the client.
  void ServerMoves() {
    Cells[89]->FFOnClick(nullptr);
    Cells[79]->FFOnClick(nullptr);
    ASSERT_FALSE(MyTurn);
    ASSERT_EQ(Client.WaitReceived(5 + BoardSize).size(), 5 + BoardSize);
    Client.Forget();
  }

  // The client's image after the server's move and its own from From to To.
  static std::string ClientTurn(int From, int To) {
    std::string Image = SetupImage(0);
    const std::string Server = SetupImage(8, 0x80);
    std::copy(Server.begin() + 80, Server.end(), Image.begin() + 80);
    std::swap(Image[79], Image[89]);
    std::swap(Image[From], Image[To]);
    return Image;
  }

  // What the server holds after taking in the client's image.
  static TBoard Taken(const std::string& Image) {
    TBoard Expected{};
    for (std::size_t i = 0; i < BoardSize; ++i)
      Expected[i] = Image[i] == ' ' ? ' ' : static_cast<unsigned char>(Image[i]) ^ 0x80;
    return Expected;
  }
};

// ---- A flood of random bytes from the opponent ------------------------------

// Writes Megabytes of random bytes from a thread of its own, as fast as the
// connection takes them, then completes the message that the random bytes
// left open and sends Final, so that the receiver's framing can be checked.
class TFlooder {
public:
  TFlooder(ScriptedPeer& Peer, std::uint64_t Bytes, std::string Final)
      : FPeer(Peer), FBytes(Bytes), FFinal(std::move(Final)), FThread([this] { Run(); }) {}
  ~TFlooder() {
    // A write that waits for a program that stopped reading ends here.
    FPeer.Abort();
    FThread.join();
  }
  TFlooder(const TFlooder&) = delete;
  TFlooder& operator=(const TFlooder&) = delete;

  bool Done() const { return FDone; }
  bool Failed() const { return FFailed; }
  std::uint64_t Written() const { return FWritten; }

private:
  void Run() {
    std::mt19937_64 Random(0x7a72);
    std::string Chunk(64 * 1024, '\0');
    std::string Open;  // the message the stream leaves unfinished
    while (FWritten < FBytes) {
      const std::size_t Size = std::size_t(std::min<std::uint64_t>(Chunk.size(), FBytes - FWritten));
      for (std::size_t i = 0; i < Size; i += 8) {
        const std::uint64_t Word = Random();
        std::memcpy(Chunk.data() + i, &Word, std::min<std::size_t>(8, Size - i));
      }
      for (std::size_t i = 0; i < Size; ++i) {
        Open += Chunk[i];
        if (Open.size() == LengthOf(static_cast<unsigned char>(Open[0]))) Open.clear();
      }
      if (!FPeer.SendAll(std::string_view(Chunk).substr(0, Size))) {
        FFailed = true;
        break;
      }
      FWritten += Size;
    }
    if (!FFailed && !Open.empty()) FFailed = !FPeer.SendAll(std::string(LengthOf(Open[0]) - Open.size(), '\0'));
    if (!FFailed) FFailed = !FPeer.SendAll(FFinal);
    FDone = true;
  }

  ScriptedPeer& FPeer;
  std::uint64_t FBytes;
  std::string FFinal;
  std::atomic<std::uint64_t> FWritten{0};
  std::atomic<bool> FDone{false};
  std::atomic<bool> FFailed{false};
  std::thread FThread;
};

// How far the resident size may grow during a flood. Buffering what arrives
// without a limit grows it by tens of megabytes; AddressSanitizer adds its
// quarantine of freed blocks (8 MB in the sanitizer preset) and shadow memory.
#if defined(__SANITIZE_ADDRESS__)
constexpr long FloodGrowthLimitKb = 40 * 1024;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr long FloodGrowthLimitKb = 40 * 1024;
#else
constexpr long FloodGrowthLimitKb = 16 * 1024;
#endif
#else
constexpr long FloodGrowthLimitKb = 16 * 1024;
#endif

std::uint64_t FloodMegabytes() {
  const char* Setting = std::getenv("TARVENKA_FLOOD_MB");
  return Setting ? std::strtoull(Setting, nullptr, 10) : 50;
}

TEST_F(HostileServer, FloodOfRandomBytesKeepsMemoryBoundedAndTheLoopRunning) {
  PlaceAll(8);
  const TBoard Before = Board;
  ScriptedPeer Flooding;
  ASSERT_TRUE(Flooding.Connect(Port));
  ASSERT_TRUE(WaitUntil([&] { return Announcements() == 1; }));

  std::string Final = Blank();
  for (int i = 0; i < 40; ++i) {
    Final[std::size_t(i)] = SetupOrder[std::size_t(i)];
    Final[std::size_t(80 + i)] = char(SetupOrder[std::size_t(i)] | 0x80);
  }
  std::swap(Final[39], Final[49]);
  TBoard Expected{};
  for (std::size_t i = 0; i < BoardSize; ++i)
    Expected[i] = Final[i] == ' ' ? ' ' : static_cast<unsigned char>(Final[i]) ^ 0x80;

  // The loop must keep handling other events between the reads: a timer
  // that finds the board changed since its last tick ran between two reads.
  int TicksBetweenReads = 0;
  TBoard Seen = Board;
  TTimer Ticker(nullptr);
  Ticker.OnTimer = [&](TObject*) {
    if (Board != Seen) ++TicksBetweenReads;
    Seen = Board;
  };
  Ticker.SetInterval(10);

  const long RssBefore = ResidentKb();
  const std::uint64_t Total = FloodMegabytes() * 1024 * 1024;
  // The flooder's end stays open until the checks are done.
  TFlooder Flooder(Flooding, Total, Final);
  ASSERT_TRUE(WaitUntil([&] { return Flooder.Done() && Board == Expected; }, std::chrono::seconds(280)))
      << Flooder.Written() << " of " << Total << " bytes written; the last board "
      << (Flooder.Done() ? "did not arrive whole: the framing lost its place" : "was not sent");
  ASSERT_FALSE(Flooder.Failed()) << "the program dropped the connection";
  Ticker.SetEnabled(false);
  const long Peak = PeakResidentKb();
  std::printf("flood: %llu bytes, RSS before %ld kB, peak %ld kB, timer ticks between reads %d\n",
              static_cast<unsigned long long>(Total), RssBefore, Peak, TicksBetweenReads);

  EXPECT_LT(Peak - RssBefore, FloodGrowthLimitKb) << "memory grew with the flood";
  EXPECT_GE(TicksBetweenReads, 10) << "timer events starved while the bytes came in";
  EXPECT_EQ(Messages.size(), 2u) << "only the server's and the connection's announcements: " << Messages.back();
  EXPECT_FALSE(Application.Terminated());
  EXPECT_EQ(Role(), TRole::Server);
  EXPECT_TRUE(MyTurn);
  EXPECT_EQ(Form1->Label25->Caption(), YourTurn);
  EXPECT_EQ(PlacedCount, 40);
  EXPECT_EQ(SelRow, -1);
  EXPECT_TRUE(ServerSetupDone);
  EXPECT_NE(Before, Board);
  ASSERT_NE(PeerSocket, nullptr);
  EXPECT_TRUE(PeerSocket->Connected()) << "the flooding opponent is still the connection played with";
  ExpectConsistent();
}

// ---- Messages cut off --------------------------------------------------------

TEST_F(HostilePlay, HalfABoardThenSilenceIsHeldUntilTheRestComes) {
  ServerMoves();
  const TLocalState Before = TLocalState::Take();
  const std::string Image = ClientTurn(39, 49);
  Client.Send(Image.substr(0, 60));
  Settle(std::chrono::milliseconds(300));
  ExpectSameState(Before, TLocalState::Take());
  EXPECT_EQ(Client.Received(), "");
  // The player may still click; it is not his turn, so nothing happens.
  Cells[79]->FFOnClick(nullptr);
  ExpectSameState(Before, TLocalState::Take());

  Client.Send(Image.substr(60));
  ASSERT_TRUE(WaitUntil([] { return MyTurn; }));
  EXPECT_EQ(Board, Taken(Image));
  EXPECT_EQ(Cells[49]->Caption(), HiddenPiece);
}

TEST_F(HostilePlay, HalfABoardThenHangingUpTakesNothingIn) {
  ServerMoves();
  const TLocalState Before = TLocalState::Take();
  Client.Send(ClientTurn(39, 49).substr(0, 60));
  Settle();
  Client.Close();
  ASSERT_TRUE(WaitUntil([&] { return Count(ClientLeft) == 1; }));
  Settle();
  ExpectSameState(Before, TLocalState::Take());
  EXPECT_EQ(PeerSocket, nullptr);
  EXPECT_EQ(Role(), TRole::Server);
  EXPECT_TRUE(Form1->Button1->Enabled() && Form1->Button2->Enabled());
}

// ---- Connection storms ---------------------------------------------------------

TEST_F(HostilePlay, TwoHundredConnectAndCloseLeaveTheGameAndNoDescriptorsBehind) {
  const TLocalState Before = TLocalState::Take();
  TCustomWinSocket* const Opponent = PeerSocket;
  Settle();
  const int Handles = OpenHandles();
  const std::size_t Announced = Announcements();
  for (int i = 0; i < 200; ++i) {
    {
      ScriptedPeer Stranger;
      ASSERT_TRUE(Stranger.Connect(Port)) << "connection " << i;
    }
    ASSERT_TRUE(WaitUntil([&] { return Announcements() == Announced + std::size_t(i) + 1; })) << "connection " << i;
  }
  Settle(std::chrono::milliseconds(300));
  EXPECT_EQ(Count(ClientLeft), 0u) << "strangers leaving are no news to the player";
  EXPECT_EQ(OpenHandles(), Handles) << "closed connections must be released";
  ExpectSameState(Before, TLocalState::Take());
  EXPECT_EQ(PeerSocket, Opponent);

  // The game goes on with the opponent.
  ServerMoves();
  const std::string Image = ClientTurn(39, 49);
  Client.Send(Image);
  ASSERT_TRUE(WaitUntil([] { return MyTurn; }));
  EXPECT_EQ(Board, Taken(Image));
}

TEST_F(HostilePlay, TwentyStrangersAtOnceAreTurnedAwayAndTheGameGoesOn) {
  ServerMoves();
  const TLocalState Before = TLocalState::Take();
  TCustomWinSocket* const Opponent = PeerSocket;
  const std::size_t Announced = Announcements();
  std::vector<std::unique_ptr<ScriptedPeer>> Strangers;
  for (int i = 0; i < 20; ++i) {
    Strangers.push_back(std::make_unique<ScriptedPeer>());
    ASSERT_TRUE(Strangers.back()->Connect(Port));
  }
  ASSERT_TRUE(WaitUntil([&] { return Announcements() == Announced + 20; }));
  // Each claims to be the opponent in its own way, all at the same moment.
  const std::string Claims[] = {"prohra", "remiza2", std::string("B\0\3\0\4", 5), "S", ClientTurn(39, 49)};
  for (std::size_t i = 0; i < Strangers.size(); ++i) Strangers[i]->Send(Claims[i % std::size(Claims)]);
  for (auto& Stranger : Strangers) EXPECT_TRUE(Stranger->WaitDisconnected()) << "a stranger was not turned away";
  Settle();
  ExpectSameState(Before, TLocalState::Take());
  EXPECT_EQ(PeerSocket, Opponent);
  EXPECT_FALSE(Application.Terminated());
  EXPECT_EQ(Count(ClientLeft), 0u);

  // The opponent's turn is handled as if nothing had happened, and the
  // server's next move reaches the opponent alone.
  const std::string Image = ClientTurn(38, 48);
  Client.Send(std::string("B\0\3\0\x08", 5));
  Client.Send(Image);
  ASSERT_TRUE(WaitUntil([] { return MyTurn; }));
  EXPECT_EQ(Board, Taken(Image));
  Cells[79]->FFOnClick(nullptr);
  Cells[69]->FFOnClick(nullptr);
  EXPECT_EQ(Client.WaitReceived(5 + BoardSize).size(), 5 + BoardSize);
  for (auto& Stranger : Strangers) EXPECT_EQ(Stranger->Received(), "");
}

TEST_F(HostilePlay, AStrangerBreakingItsConnectionIsNoNewsToThePlayer) {
  const TLocalState Before = TLocalState::Take();
  TCustomWinSocket* const Opponent = PeerSocket;
  Settle();
  const int Descriptors = OpenHandles();
  ScriptedPeer Stranger;
  Join(Stranger);
  const std::size_t Shown = Messages.size();
  Stranger.Reset();
  // The program has let go of the stranger's connection once the count is back.
  ASSERT_TRUE(WaitUntil([&] { return OpenHandles() == Descriptors; }));
  Settle();
  EXPECT_EQ(Messages.size(), Shown) << Messages.back();
  ExpectSameState(Before, TLocalState::Take());
  EXPECT_EQ(PeerSocket, Opponent);
  EXPECT_FALSE(Form1->Button1->Enabled() || Form1->Button2->Enabled());
}

// ---- Hanging up at awkward moments ---------------------------------------------

TEST_F(HostilePlay, OpponentHangingUpDuringItsTurnLeavesTheGameAsItWas) {
  ServerMoves();
  Client.Send(std::string("B\0\3\0\x09", 5));
  ASSERT_TRUE(WaitUntil([] { return Cells[39]->Color() == clBlue; }));
  const TLocalState Before = TLocalState::Take();
  Client.Close();
  ASSERT_TRUE(WaitUntil([&] { return Count(ClientLeft) == 1; }));
  Settle();
  ExpectSameState(Before, TLocalState::Take());
  EXPECT_EQ(PeerSocket, nullptr);
  EXPECT_EQ(Role(), TRole::Server) << "the server keeps listening";
  EXPECT_FALSE(Application.Terminated());
  // A stranger that comes later cannot take the game over.
  ScriptedPeer Stranger;
  Join(Stranger);
  Stranger.Send(ClientTurn(39, 49));
  EXPECT_TRUE(Stranger.WaitDisconnected());
  Settle();
  ExpectSameState(Before, TLocalState::Take());
}

TEST_F(HostileServer, OpponentHangingUpDuringTheSetupLeavesTheServersPieces) {
  PlaceAll(8, 20);
  Join(Client);
  Client.Send(SetupImage(0).substr(0, 30));
  Settle();
  const TLocalState Before = TLocalState::Take();
  Client.Close();
  ASSERT_TRUE(WaitUntil([&] { return Count(ClientLeft) + Count(ClientLinkError) == 1; }));
  Settle();
  ExpectSameState(Before, TLocalState::Take());
  EXPECT_EQ(PeerSocket, nullptr);
  // The player finishes his setup; with nobody to send to, nothing leaves.
  for (int i = 100; i < 120; ++i) Cells[i]->FFOnClick(nullptr);
  EXPECT_EQ(PlacedCount, 40);
  EXPECT_TRUE(ServerSetupDone);
  EXPECT_EQ(BoardText(), std::string_view(SetupImage(8)));
}

// The client role against a plain listener that plays the server.
class HostileClient : public GameFixture {
protected:
  void SetUp() override {
    GameFixture::SetUp();
    ASSERT_TRUE(Host.Listen());
    Form1->Edit1->SetText(std::to_string(Host.Port()));
    Form1->Edit2->SetText("127.0.0.1");
    Connect();
  }

  void Connect() {
    Form1->Button2->Click();
    Server = Host.Accept();
    ASSERT_NE(Server, nullptr);
    ASSERT_TRUE(WaitUntil([] { return Role() == TRole::Client; }));
  }

  void Send(const std::string& Bytes) { Server->Send(Bytes); }

  TListener Host;
  std::unique_ptr<ScriptedPeer> Server;
};

TEST_F(HostileClient, ServerHangingUpDuringTheSetupLeavesTheClientsPieces) {
  PlaceAll(0, 20);
  Send(SetupImage(8).substr(0, 50));
  Settle();
  const TLocalState Before = TLocalState::Take();
  Server->Close();
  ASSERT_TRUE(WaitUntil([] { return Role() == TRole::None; }));
  Settle();
  ExpectSameState(Before, TLocalState::Take());
  EXPECT_EQ(Messages.size(), 1u) << "the server leaving shows nothing";

  // Joining anew, the setup goes on; the cut-off bytes of the old connection
  // do not run into the new one.
  Connect();
  for (int i = 20; i < 40; ++i) Cells[i]->FFOnClick(nullptr);
  EXPECT_EQ(Server->WaitReceived(BoardSize), SetupImage(0));
  Send(SetupImage(8));
  ASSERT_TRUE(WaitUntil([] { return BoardReceived; }));
  EXPECT_EQ(Cells[80]->Caption(), HiddenPiece);
  EXPECT_EQ(Cells[0]->Caption(), "V");
  EXPECT_EQ(Board[80], 'V' | 0x80);
}

// ---- Selections that name no cell ----------------------------------------------

TEST_F(HostilePlay, SelectionsOffTheBoardColourNothingAndAreNotStored) {
  ServerMoves();
  Client.Send(std::string("B\0\3\0\x04", 5));
  ASSERT_TRUE(WaitUntil([] { return Cells[34]->Color() == clBlue; }));
  const TLocalState Before = TLocalState::Take();
  const std::string OffTheBoard[] = {
      std::string("B\x19\x05\0\0", 5),      // row 255
      std::string("B\0\0\x19\x05", 5),      // column 255
      std::string("B\xff\xff\xff\xff", 5),  // row and column 2805
      std::string("B\x01\x02\0\0", 5),      // row 12
      std::string("B\0\0\x01\0", 5),        // column 10
      std::string("B\0\x0b\0\x0a", 5),      // row 11 but column 10
      std::string("B\x80\0\x80\0", 5),      // bytes that are negative as signed chars
  };
  for (const std::string& Selection : OffTheBoard) Client.Send(Selection);
  // A valid selection after them shows they were all read.
  Client.Send(std::string("B\0\x01\0\x01", 5));
  ASSERT_TRUE(WaitUntil([] { return Cells[11]->Color() == clBlue; }));
  TLocalState After = TLocalState::Take();
  EXPECT_EQ(OppSelRow, 1);
  EXPECT_EQ(OppSelCol, 1);
  After.Colours[11] = Before.Colours[11];
  After.OppRow = Before.OppRow;
  After.OppCol = Before.OppCol;
  ExpectSameState(Before, After);
  Client.Send("S");
  EXPECT_TRUE(WaitUntil([] { return Cells[11]->Color() == clOlive; }));
  EXPECT_EQ(Cells[34]->Color(), clBlue) << "the deselection names the last stored cell only";
}

}  // namespace
