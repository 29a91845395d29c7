// Taking in the opponent's boards: the setup board, the boards that end a
// turn, the check for a player who cannot move, and the recount.
#include <array>
#include <map>

#include "RulesFixture.h"
#include "game/Texts.h"
#include "vcl/Forms.h"

namespace {

using TImage = std::string;

const std::string Kinds = "987654321MV";  // legend order

struct TPiece {
  int Row;
  int Col;
  char Symbol;
  bool Own;  // seen from the receiver
};

// The position as the receiver will hold it: own pieces plain, the
// opponent's with bit 0x80.
TImage ReceiverView(const std::vector<TPiece>& Pieces) {
  TImage Image(120, ' ');
  for (const TPiece& Piece : Pieces)
    Image[std::size_t(Piece.Row * 10 + Piece.Col)] =
        char(Piece.Own ? static_cast<unsigned char>(Piece.Symbol) : static_cast<unsigned char>(Piece.Symbol) | 0x80);
  return Image;
}

// The same position as the sender holds and sends it.
TImage SenderView(const TImage& Receiver) {
  TImage Image = Receiver;
  for (char& Byte : Image)
    if (Byte != ' ') Byte = char(static_cast<unsigned char>(Byte) ^ 0x80);
  return Image;
}

std::array<std::string, 11> CounterCaptions() {
  std::array<std::string, 11> Out;
  for (std::size_t k = 0; k < 11; ++k) Out[k] = CounterOf(Kinds[k]);
  return Out;
}

// What Prepsat must leave for byte b of the received image.
void ExpectTakenIn(const TImage& Received) {
  for (int i = 0; i < 120; ++i) {
    const unsigned char b = static_cast<unsigned char>(Received[std::size_t(i)]);
    const std::string& Caption = Cells[std::size_t(i)]->Caption();
    if (b == 0x20) {
      EXPECT_EQ(Board[std::size_t(i)], 0x20) << "cell " << i;
      EXPECT_EQ(Caption, "") << "cell " << i;
    } else if (b >= 0x80) {
      EXPECT_EQ(Board[std::size_t(i)], b & 0x7F) << "cell " << i << " byte " << int(b);
      // A flagged blank (0xA0) leaves a blank byte, which shows as an empty cell.
      const std::string Symbol = (b & 0x7F) == 0x20 ? std::string() : std::string(1, char(b & 0x7F));
      EXPECT_EQ(Caption, Symbol) << "cell " << i << " byte " << int(b);
    } else {
      EXPECT_EQ(Board[std::size_t(i)], b | 0x80) << "cell " << i << " byte " << int(b);
      EXPECT_EQ(Caption, HiddenPiece) << "cell " << i << " byte " << int(b);
    }
  }
}

int Occupied(const TImage& Image) {
  int Count = 0;
  for (const char Byte : Image) Count += Byte != ' ';
  return Count;
}

// Opponent pieces per kind in the receiver's board, as the counters should read.
std::array<std::string, 11> ExpectedCounters() {
  std::array<int, 11> Counts{};
  for (const unsigned char Byte : Board) {
    const auto Kind = Kinds.find(char(Byte ^ 0x80));
    if (Kind != std::string::npos) ++Counts[Kind];
  }
  std::array<std::string, 11> Out;
  for (std::size_t k = 0; k < 11; ++k) Out[k] = std::to_string(Counts[k]);
  return Out;
}

// Whether the receiver of this image still has a piece that may move,
// following the rule: its pieces other than minefield and flag, any of the
// eight neighbours on the board below 0x7F.
bool RuleHasMove(const TImage& Received) {
  for (int i = 0; i < 120; ++i) {
    const unsigned char b = static_cast<unsigned char>(Received[std::size_t(i)]);
    if (b < 0x80 || b == 0xCD || b == 0xD6) continue;
    for (int dr = -1; dr <= 1; ++dr)
      for (int dc = -1; dc <= 1; ++dc) {
        const int r = i / 10 + dr;
        const int c = i % 10 + dc;
        if ((dr || dc) && r >= 0 && r < 12 && c >= 0 && c < 10 &&
            static_cast<unsigned char>(Received[std::size_t(r * 10 + c)]) < 0x7F)
          return true;
      }
  }
  return false;
}

// A full client setup in rows 0 to 3, the marshal in front.
std::vector<TPiece> ClientSetup(bool Own) {
  std::vector<TPiece> Pieces;
  for (int k = 0; k < 40; ++k) Pieces.push_back({3 - k / 10, k % 10, PlacementOrder[39 - k], Own});
  return Pieces;
}

std::vector<TPiece> ServerSetup(bool Own) {
  std::vector<TPiece> Pieces;
  for (int k = 0; k < 40; ++k) Pieces.push_back({8 + k / 10, k % 10, PlacementOrder[39 - k], Own});
  return Pieces;
}

void Lay(const std::vector<TPiece>& Pieces) {
  for (const TPiece& Piece : Pieces)
    Piece.Own ? PutOwn(Piece.Row, Piece.Col, Piece.Symbol) : PutEnemy(Piece.Row, Piece.Col, Piece.Symbol);
}

}  // namespace

// ---- Nastavit --------------------------------------------------------------

struct TSetupImageCase {
  const char* Name;
  bool CarriesReceiver;  // the sender had taken in the receiver's board already
  bool WrongKinds;       // ... and shows other kinds there than the receiver holds
};

void PrintTo(const TSetupImageCase& Case, std::ostream* Out) { *Out << Case.Name; }

class SetupBoardIntake : public PlayFixture, public ::testing::WithParamInterface<TSetupImageCase> {};

TEST_P(SetupBoardIntake, TakesInOnlyTheSendersPieces) {
  const TSetupImageCase& Case = GetParam();
  // The receiver is a client whose setup is done.
  Lay(ClientSetup(true));
  const std::string Before = BoardBytes();
  PieceTotal = 0;
  SetCounter('3', "7");
  SetCounter('M', "12");
  const auto Counters = CounterCaptions();

  TImage Sent(120, ' ');
  for (const TPiece& Piece : ServerSetup(true)) Sent[std::size_t(Piece.Row * 10 + Piece.Col)] = Piece.Symbol;
  if (Case.CarriesReceiver)
    for (int i = 0; i < 40; ++i)
      Sent[std::size_t(i)] = char(
          (Case.WrongKinds ? static_cast<unsigned char>('4') : static_cast<unsigned char>(Before[std::size_t(i)])) |
          0x80);
  Sent[55] = char(0xB7);  // a flagged byte where the receiver has nothing stays nothing

  TNLabel::Nastavit(Sent);

  EXPECT_EQ(PieceTotal, 80);
  for (int i = 0; i < 120; ++i) {
    if (i >= 80) {
      EXPECT_EQ(Cells[std::size_t(i)]->Caption(), HiddenPiece) << i;
      EXPECT_EQ(Board[std::size_t(i)], static_cast<unsigned char>(Sent[std::size_t(i)]) | 0x80) << i;
    } else {
      EXPECT_EQ(Board[std::size_t(i)], static_cast<unsigned char>(Before[std::size_t(i)])) << i;
      EXPECT_EQ(Cells[std::size_t(i)]->Caption(), i < 40 ? std::string(1, Before[std::size_t(i)]) : "") << i;
    }
  }
  EXPECT_EQ(CounterCaptions(), Counters);
  EXPECT_TRUE(Messages.empty());
  EXPECT_EQ(Link.Take(), "");
}

INSTANTIATE_TEST_SUITE_P(Images, SetupBoardIntake,
                         ::testing::Values(TSetupImageCase{"SpacesWhereTheReceiverStands", false, false},
                                           TSetupImageCase{"ReceiverFlagged", true, false},
                                           TSetupImageCase{"ReceiverFlaggedWithOtherKinds", true, true}),
                         [](const ::testing::TestParamInfo<TSetupImageCase>& Info) {
                           return std::string(Info.param.Name);
                         });

// ---- Prepsat: taking the image in -----------------------------------------

class BoardIntake : public PlayFixture {};

TEST_F(BoardIntake, EveryByteIsToggledAndEveryCaptionRewritten) {
  // Start from the setup position; the opponent then moves and takes a piece.
  Lay(ClientSetup(false));
  Lay(ServerSetup(true));
  std::vector<TPiece> Now = ClientSetup(false);
  std::vector<TPiece> Mine = ServerSetup(true);
  Now[0] = {5, 0, Now[0].Symbol, false};  // the opponent's marshal came forward
  Mine.erase(Mine.begin() + 3);           // and one of the receiver's pieces is gone
  Now.insert(Now.end(), Mine.begin(), Mine.end());
  const TImage Truth = ReceiverView(Now);
  const TImage Sent = SenderView(Truth);
  ASSERT_NE(Sent, Truth);

  TNLabel::Prepsat(Sent);

  EXPECT_EQ(BoardBytes(), Truth);
  ExpectTakenIn(Sent);
  EXPECT_EQ(CaptionAt(5, 0), HiddenPiece);
  EXPECT_EQ(CaptionAt(3, 0), "");
  EXPECT_EQ(CaptionAt(8, 3), "");
  EXPECT_EQ(CaptionAt(8, 0), "9");
  for (int i = 40; i < 80; ++i)
    if (i != 50) {
      EXPECT_EQ(Cells[std::size_t(i)]->Caption(), "") << i;
    }
  // Lakes keep their colour; the intake touches no colour at all.
  EXPECT_EQ(CellAt(5, 2)->Color(), clMaroon);
  EXPECT_EQ(CellAt(5, 0)->Color(), clOlive);
  EXPECT_TRUE(Messages.empty());
  EXPECT_EQ(Link.Take(), "");
  // The count went from 80 to 79: the counters are rebuilt, all 40 opponent pieces still there.
  EXPECT_EQ(PieceTotal, 79);
  EXPECT_EQ(CounterCaptions(), ExpectedCounters());
  EXPECT_EQ(CounterOf('3'), "8");
  // Toggling twice gives back the image.
  EXPECT_EQ(SenderView(SenderView(Sent)), Sent);
}

TEST_F(BoardIntake, NeitherIntakeTouchesTurnOrStatus) {
  MyTurn = false;
  SelRow = -1;
  Form1->Label25->SetCaption(OpponentsTurn);
  Lay(ServerSetup(true));
  TImage Truth = ReceiverView(ServerSetup(true));
  TNLabel::Prepsat(SenderView(Truth));
  EXPECT_FALSE(MyTurn);
  EXPECT_EQ(Form1->Label25->Caption(), OpponentsTurn);
  TNLabel::Nastavit(SenderView(Truth));
  EXPECT_FALSE(MyTurn);
  EXPECT_EQ(Form1->Label25->Caption(), OpponentsTurn);
}

// ---- Prepsat: the draw check -----------------------------------------------

struct TDrawCase {
  const char* Name;
  std::vector<TPiece> Pieces;  // receiver's view
  bool Draw;
};

void PrintTo(const TDrawCase& Case, std::ostream* Out) { *Out << Case.Name; }

class DrawCheck : public PlayFixture, public ::testing::WithParamInterface<TDrawCase> {};

TEST_P(DrawCheck, FindsWhetherTheReceiverCanStillMove) {
  const TDrawCase& Case = GetParam();
  BecomeServer();
  const TImage Truth = ReceiverView(Case.Pieces);
  const TImage Sent = SenderView(Truth);
  ASSERT_EQ(RuleHasMove(Sent), !Case.Draw) << "the case contradicts the rule it illustrates";
  PieceTotal = 80;

  std::string SentBeforeClosing = "?";
  std::string BoardWhileOpen;
  int TotalWhileOpen = -1;
  WhileMessageShown = [&](const std::string&) {
    SentBeforeClosing = Link.Take();
    BoardWhileOpen = BoardBytes();
    TotalWhileOpen = PieceTotal;
  };

  TNLabel::Prepsat(Sent);

  EXPECT_EQ(BoardBytes(), Truth);
  ExpectTakenIn(Sent);
  if (Case.Draw) {
    EXPECT_EQ(Messages, std::vector<std::string>{YouAreStuck});
    EXPECT_EQ(SentBeforeClosing, "") << "the draw notice leaves only after the box";
    EXPECT_EQ(BoardWhileOpen, Truth) << "the new image shows while the box is open";
    EXPECT_EQ(TotalWhileOpen, 80) << "the recount comes after the box";
    EXPECT_EQ(Link.Take(7), "remiza2");
    EXPECT_TRUE(Application.Terminated());
  } else {
    EXPECT_TRUE(Messages.empty());
    EXPECT_EQ(Link.Take(), "");
    EXPECT_FALSE(Application.Terminated());
  }
  // The recount runs either way.
  EXPECT_EQ(PieceTotal, Occupied(Sent));
  EXPECT_EQ(CounterCaptions(), ExpectedCounters());
}

namespace {

TPiece Own(int Row, int Col, char Symbol) { return {Row, Col, Symbol, true}; }
TPiece Theirs(int Row, int Col, char Symbol) { return {Row, Col, Symbol, false}; }

// Opponent pieces far from every receiver piece in the cases below.
std::vector<TPiece> With(std::vector<TPiece> Pieces) {
  for (const TPiece& Far : {Theirs(2, 4, '9'), Theirs(2, 5, 'V'), Theirs(1, 4, 'M')}) Pieces.push_back(Far);
  return Pieces;
}

}  // namespace

INSTANTIATE_TEST_SUITE_P(
    Positions, DrawCheck,
    ::testing::Values(
        TDrawCase{"OnlyMinefieldsAndFlagLeft",
                  With({Own(11, 0, 'V'), Own(11, 1, 'M'), Own(9, 5, 'M'), Own(8, 9, 'M'), Own(6, 4, 'M')}), true},
        TDrawCase{"BottomLeftCornerBoxedIn",
                  With({Own(11, 0, '5'), Own(10, 0, 'M'), Own(10, 1, 'M'), Own(11, 1, 'M'), Own(11, 9, 'V')}), true},
        TDrawCase{"TopLeftCornerBoxedIn",
                  {Own(0, 0, '5'), Own(0, 1, 'M'), Own(1, 0, 'M'), Own(1, 1, 'M'), Theirs(5, 5, '9')}, true},
        TDrawCase{"TopRightCornerBoxedIn",
                  {Own(0, 9, '5'), Own(0, 8, 'M'), Own(1, 8, 'M'), Own(1, 9, 'M'), Theirs(5, 5, '9')}, true},
        TDrawCase{"BottomRightCornerBoxedIn",
                  With({Own(11, 9, '7'), Own(11, 8, 'M'), Own(10, 8, 'M'), Own(10, 9, 'V')}), true},
        TDrawCase{"BottomEdgeBoxedIn",
                  With({Own(11, 4, '3'), Own(11, 3, 'M'), Own(11, 5, 'M'), Own(10, 3, 'M'), Own(10, 4, 'M'),
                        Own(10, 5, 'V')}),
                  true},
        TDrawCase{"TopEdgeBoxedIn",
                  {Own(0, 5, '1'), Own(0, 4, 'M'), Own(0, 6, 'M'), Own(1, 4, 'M'), Own(1, 5, 'M'), Own(1, 6, 'M'),
                   Theirs(6, 5, '4')},
                  true},
        TDrawCase{"LeftEdgeBoxedIn",
                  With({Own(5, 0, '6'), Own(4, 0, 'M'), Own(6, 0, 'M'), Own(4, 1, 'M'), Own(5, 1, 'M'),
                        Own(6, 1, 'M')}),
                  true},
        TDrawCase{"RightEdgeBoxedIn",
                  With({Own(6, 9, '6'), Own(5, 9, 'M'), Own(7, 9, 'M'), Own(5, 8, 'M'), Own(6, 8, 'M'),
                        Own(7, 8, 'V')}),
                  true},
        TDrawCase{"TwoPiecesBlockingEachOther",
                  With({Own(11, 0, '5'), Own(11, 1, '6'), Own(10, 0, 'M'), Own(10, 1, 'M'), Own(10, 2, 'M'),
                        Own(11, 2, 'M')}),
                  true},
        TDrawCase{"LakeBesideCountsAsRoom",
                  With({Own(5, 1, '5'), Own(4, 0, 'M'), Own(4, 1, 'M'), Own(5, 0, 'M'), Own(6, 0, 'M'),
                        Own(6, 1, 'M')}),
                  false},
        TDrawCase{"OnlyADiagonalNeighbourFree",
                  With({Own(11, 0, '5'), Own(10, 0, 'M'), Own(11, 1, 'M')}), false},
        TDrawCase{"OpponentMinefieldOnASide",
                  With({Own(11, 0, '5'), Own(10, 0, 'M'), Own(10, 1, 'M'), Theirs(11, 1, 'M')}), false},
        TDrawCase{"OpponentFlagOnADiagonal",
                  With({Own(11, 0, '5'), Own(10, 0, 'M'), Own(11, 1, 'M'), Theirs(10, 1, 'V')}), false},
        TDrawCase{"OnlyTheLastPieceExaminedCanMove",
                  {Own(0, 0, '5'), Own(0, 1, 'M'), Own(1, 0, 'M'), Own(1, 1, 'M'), Theirs(5, 5, '9'),
                   Own(11, 9, '2')},
                  false},
        TDrawCase{"SetupPosition",
                  [] {
                    std::vector<TPiece> All = ClientSetup(false);
                    for (const TPiece& Piece : ServerSetup(true)) All.push_back(Piece);
                    return All;
                  }(),
                  false}),
    [](const ::testing::TestParamInfo<TDrawCase>& Info) { return std::string(Info.param.Name); });

namespace {

// A piece walled in by its own minefields but for one neighbour: each of the
// eight directions alone is room to move, and with none left it is a draw.
std::vector<TDrawCase> OneWayOut() {
  struct TWay {
    const char* Name;
    int Dr;
    int Dc;
  };
  static constexpr TWay Ways[] = {{"Left", 0, -1},    {"Right", 0, 1},     {"Up", -1, 0},
                                  {"Down", 1, 0},     {"UpLeft", -1, -1},  {"DownLeft", 1, -1},
                                  {"UpRight", -1, 1}, {"DownRight", 1, 1}, {"None", 0, 0}};
  std::vector<TDrawCase> Cases;
  for (const TWay& Way : Ways) {
    std::vector<TPiece> Pieces{Own(9, 5, '5')};
    for (int Dr = -1; Dr <= 1; ++Dr)
      for (int Dc = -1; Dc <= 1; ++Dc)
        if ((Dr != 0 || Dc != 0) && (Dr != Way.Dr || Dc != Way.Dc)) Pieces.push_back(Own(9 + Dr, 5 + Dc, 'M'));
    Cases.push_back({Way.Name, With(Pieces), Way.Dr == 0 && Way.Dc == 0});
  }
  return Cases;
}

}  // namespace

INSTANTIATE_TEST_SUITE_P(OneWayOut, DrawCheck, ::testing::ValuesIn(OneWayOut()),
                         [](const ::testing::TestParamInfo<TDrawCase>& Info) { return std::string(Info.param.Name); });

TEST_F(BoardIntake, ANeighbourByteOf0x7FBlocksLikeTheReceiversOwnPiece) {
  // An odd byte from the peer: 0x7F is not below 0x7F, so it leaves no room.
  TImage Truth = ReceiverView({Own(11, 0, '5'), Own(10, 0, 'M'), Own(11, 1, 'M'), Theirs(2, 2, '9')});
  TImage Sent = SenderView(Truth);
  Sent[101] = char(0x7F);
  TNLabel::Prepsat(Sent);
  EXPECT_EQ(Messages, std::vector<std::string>{YouAreStuck});
  EXPECT_EQ(CaptionAt(10, 1), HiddenPiece);
  EXPECT_EQ(Board[101], 0xFF);

  // One below it is a piece of the sender: room to move.
  Messages.clear();
  Sent[101] = char(0x7E);
  TNLabel::Prepsat(Sent);
  EXPECT_TRUE(Messages.empty());
}

// ---- Prepsat: the recount -------------------------------------------------

TEST_F(BoardIntake, SameNumberOfPiecesLeavesTheCountersAsTheyWere) {
  std::vector<TPiece> Pieces = ServerSetup(true);
  Pieces.push_back(Theirs(3, 3, '9'));
  Pieces.push_back(Theirs(2, 2, 'V'));
  const TImage Sent = SenderView(ReceiverView(Pieces));
  PieceTotal = 42;
  // Counters lowered by the receiver's own attacks, or anything else: left alone.
  SetCounter('9', "0");
  SetCounter('3', "5");
  SetCounter('V', "1");
  const auto Before = CounterCaptions();
  TNLabel::Prepsat(Sent);
  EXPECT_EQ(PieceTotal, 42);
  EXPECT_EQ(CounterCaptions(), Before);
}

TEST_F(BoardIntake, AnotherNumberOfPiecesRewritesEveryCounter) {
  std::vector<TPiece> Pieces = ServerSetup(true);
  Pieces.push_back(Theirs(0, 0, '9'));
  Pieces.push_back(Theirs(0, 1, '7'));
  Pieces.push_back(Theirs(5, 1, '7'));
  for (int c = 0; c < 5; ++c) Pieces.push_back(Theirs(1, c, '3'));
  for (int c = 0; c < 8; ++c) Pieces.push_back(Theirs(2, c, 'M'));
  Pieces.push_back(Theirs(3, 0, 'V'));
  const TImage Sent = SenderView(ReceiverView(Pieces));
  PieceTotal = 80;
  SetCounter('8', "1");
  SetCounter('2', "6");
  SetCounter('3', "2");
  TNLabel::Prepsat(Sent);
  EXPECT_EQ(PieceTotal, 40 + 17);
  const std::array<std::string, 11> Expected = {"1", "0", "2", "0", "0", "0", "5", "0", "0", "8", "1"};
  EXPECT_EQ(CounterCaptions(), Expected);
}

TEST_F(BoardIntake, MorePiecesThanCountedAlsoRecounts) {
  std::vector<TPiece> Pieces = {Own(11, 0, '5'), Theirs(0, 0, '4'), Theirs(0, 1, '4'), Theirs(0, 2, '1')};
  PieceTotal = 2;
  TNLabel::Prepsat(SenderView(ReceiverView(Pieces)));
  EXPECT_EQ(PieceTotal, 4);
  const std::array<std::string, 11> Expected = {"0", "0", "0", "0", "0", "2", "0", "0", "1", "0", "0"};
  EXPECT_EQ(CounterCaptions(), Expected);
}

// ---- Any byte anywhere -------------------------------------------------------

TEST_F(GameFixture, AnyByteInAnyPositionIsTakenInByTheRules) {
  std::vector<TImage> Images;
  for (int v = 0; v < 256; ++v) Images.emplace_back(120, char(v));
  // Over these 256 images every position sees every byte value.
  for (int k = 0; k < 256; ++k) {
    TImage Image(120, ' ');
    for (int i = 0; i < 120; ++i) Image[std::size_t(i)] = char((k + i * 37) & 0xFF);
    Images.push_back(Image);
  }

  std::size_t Draws = 0;
  for (const TImage& Image : Images) {
    SCOPED_TRACE("image starting with byte " + std::to_string(static_cast<unsigned char>(Image[0])));
    // Nastavit: only the sender's pieces change.
    const std::string BeforeBoard = BoardBytes();
    std::vector<std::string> BeforeCaptions;
    for (TNLabel* Cell : Cells) BeforeCaptions.push_back(Cell->Caption());
    const auto BeforeCounters = CounterCaptions();
    TNLabel::Nastavit(Image);
    EXPECT_EQ(PieceTotal, 80);
    EXPECT_EQ(CounterCaptions(), BeforeCounters);
    for (int i = 0; i < 120; ++i) {
      const unsigned char b = static_cast<unsigned char>(Image[std::size_t(i)]);
      if (b == 0x20 || b >= 0x80) {
        ASSERT_EQ(Board[std::size_t(i)], static_cast<unsigned char>(BeforeBoard[std::size_t(i)])) << i;
        ASSERT_EQ(Cells[std::size_t(i)]->Caption(), BeforeCaptions[std::size_t(i)]) << i;
      } else {
        ASSERT_EQ(Board[std::size_t(i)], b | 0x80) << i;
        ASSERT_EQ(Cells[std::size_t(i)]->Caption(), HiddenPiece) << i;
      }
    }

    // Prepsat: every byte by the rules, the draw as the rule finds it, the
    // counters rebuilt exactly when the number of pieces changed.
    const int TotalBefore = PieceTotal;
    const auto CountersBefore = CounterCaptions();
    const std::size_t BoxesBefore = Messages.size();
    TNLabel::Prepsat(Image);
    ExpectTakenIn(Image);
    const bool Drawn = Messages.size() > BoxesBefore;
    Draws += Drawn;
    EXPECT_EQ(Drawn, !RuleHasMove(Image));
    if (Drawn) {
      EXPECT_EQ(Messages.back(), YouAreStuck);
    }
    const int Count = Occupied(Image);
    EXPECT_EQ(PieceTotal, Count);
    if (Count == TotalBefore)
      EXPECT_EQ(CounterCaptions(), CountersBefore);
    else
      EXPECT_EQ(CounterCaptions(), ExpectedCounters());
    if (HasFatalFailure()) return;
  }
  // Both outcomes of the draw check were met along the way.
  EXPECT_GT(Draws, 0u);
  EXPECT_LT(Draws, Images.size());
}
