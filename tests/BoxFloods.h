#pragma once
// The server while strangers connect in a flood, in the setup or in the game,
// over real loopback sockets. Boxes stand as a player away from the screen
// leaves them (StandingBoxes.h): only one box of a kind may stand at a time,
// and the game's peer is served meanwhile as ever.
#include <string>
#include <vector>

#include "NetworkFixtures.h"
#include "StandingBoxes.h"
#include "game/Texts.h"
#include "protocol/Messages.h"

enum class TPhase { Setup, Game };

struct TFloodCase {
  const char* Name;
  TPhase Phase;
  TStrangers::TThen Then;
  // The boxes the flood opens, by the fixed text each begins with, in order,
  // and how many of them stand at once.
  std::vector<std::string> Boxes;
  std::size_t MostAtOnce;
};

inline void PrintTo(const TFloodCase& Case, std::ostream* Out) { *Out << Case.Name; }

inline std::string FloodCaseName(const ::testing::TestParamInfo<TFloodCase>& Info) { return Info.param.Name; }

inline std::vector<TFloodCase> FloodCases() {
  using enum TStrangers::TThen;
  return {
      // Before the client's first message every leave and every error is news.
      {"SetupHold", TPhase::Setup, Hold, {ClientJoined}, 1},
      {"SetupHangUp", TPhase::Setup, HangUp, {ClientJoined, ClientLeft}, 2},
      // The first error's report comes once its box has closed, when the
      // report of another stands no more.
      {"SetupReset", TPhase::Setup, Reset, {ClientJoined, ClientLinkError, "Chyba soketu ", "Chyba soketu "}, 3},
      {"GameHold", TPhase::Game, Hold, {ClientJoined}, 1},
      {"GameHangUp", TPhase::Game, HangUp, {ClientJoined}, 1},
  };
}

class FloodTest : public ServerTest, public ::testing::WithParamInterface<TFloodCase> {
protected:
  static constexpr int Strangers = 300;

  void SetUp() override {
    ServerTest::SetUp();
    PlaceAll(8);
    Join(Client);
    if (GetParam().Phase == TPhase::Game) {
      Client.Send(SetupImage(0));
      ASSERT_EQ(Client.WaitReceived(BoardSize), SetupImage(8));
      ASSERT_TRUE(WaitUntil([] { return MyTurn; }));
      Client.Forget();
      ServerMoves(89);
    }
    Client.Forget();
    // Counted before the program's own handlers run, which may open a box.
    const TSocketNotifyEvent Connect = Form1->ServerSocket1->OnClientConnect;
    Form1->ServerSocket1->OnClientConnect = [this, Connect](TObject* Sender, TCustomWinSocket* Socket) {
      ++Connects;
      Connect(Sender, Socket);
    };
    const TSocketNotifyEvent Disconnect = Form1->ServerSocket1->OnClientDisconnect;
    Form1->ServerSocket1->OnClientDisconnect = [this, Disconnect](TObject* Sender, TCustomWinSocket* Socket) {
      ++Gone;
      Disconnect(Sender, Socket);
    };
    const TSocketErrorEvent Error = Form1->ServerSocket1->OnClientError;
    Form1->ServerSocket1->OnClientError = [this, Error](TObject* Sender, TCustomWinSocket* Socket, TErrorEvent Event,
                                                        int& Code) {
      ++Gone;
      Error(Sender, Socket, Event, Code);
    };
    WhileMessageShown = [this](const std::string& Text) { Boxes.Stand(Text); };
    Shown = Messages.size();
  }

  // The server's piece at From steps one row up, and the peer gets the move.
  void ServerMoves(int From) {
    Cells[From]->FFOnClick(nullptr);
    Cells[From - 10]->FFOnClick(nullptr);
    ASSERT_FALSE(MyTurn);
    EXPECT_EQ(Client.WaitReceived(5 + BoardSize), SelectionMessage(From / 10, From % 10) + std::string(BoardText()));
    Client.Forget();
  }

  // The client's image after the server's move and its own from (3,9) to (4,9).
  static std::string ClientTurn() {
    std::string Image = SetupImage(0);
    const std::string Server = SetupImage(8, 0x80);
    std::copy(Server.begin() + 80, Server.end(), Image.begin() + 80);
    std::swap(Image[79], Image[89]);
    std::swap(Image[39], Image[49]);
    return Image;
  }

  // The strangers come from From; once all have come and gone as the case
  // says, the game's peer sends its setup board or its turn, while the box
  // still stands, and is served.
  void Flood(const std::string& From) {
    const TFloodCase& Case = GetParam();
    const bool Setup = Case.Phase == TPhase::Setup;
    Boxes.Then(
        [this, &Case] { return Connects == Strangers && (Case.Then == TStrangers::TThen::Hold || Gone == Strangers); },
        [this, Setup] { Client.Send(Setup ? SetupImage(0) : ClientTurn()); });
    Boxes.Then([] { return MyTurn; });
    const TStrangers Flooding(Port, Strangers, Case.Then, From);
    ASSERT_TRUE(WaitUntil([this] { return Boxes.Advance() && !Boxes.AnyStanding(); }, std::chrono::seconds(90)))
        << Flooding.Count() << " strangers connected, " << Connects << " taken in, " << Gone << " gone";
    ExpectOneBoxOfAKind();
    EXPECT_FALSE(Application.Terminated());
    if (Setup) {
      EXPECT_EQ(Client.Received(), SetupImage(8)) << "the peer's setup board is answered with the server's";
    }
    EXPECT_EQ(int(Board[49]), Setup ? ' ' : int('9' | 0x80)) << "the peer's turn is taken in";
    EXPECT_EQ(int(Board[39]), Setup ? int('9' | 0x80) : ' ');
    Client.Forget();
    // The game goes on with its peer.
    ServerMoves(Setup ? 89 : 79);
  }

  void ExpectOneBoxOfAKind() {
    const std::vector<std::string>& Expected = GetParam().Boxes;
    EXPECT_EQ(Boxes.MostOfOneKind(), 1u);
    EXPECT_EQ(Boxes.MostAtOnce(), GetParam().MostAtOnce);
    const std::vector<std::string> Opened(Messages.begin() + std::ptrdiff_t(Shown), Messages.end());
    ASSERT_EQ(Opened.size(), Expected.size()) << (Opened.empty() ? "" : Opened.back());
    for (std::size_t i = 0; i < Opened.size(); ++i) EXPECT_TRUE(Opened[i].starts_with(Expected[i])) << Opened[i];
  }

  TStandingBoxes Boxes;
  int Connects = 0;
  int Gone = 0;
  std::size_t Shown = 0;
};
