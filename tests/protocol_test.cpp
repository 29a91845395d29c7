// The bytes of the five messages, how a received text is classified, and how
// a byte stream is cut into messages however the network split it.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "protocol/MessageFramer.h"
#include "protocol/Messages.h"

namespace {

using namespace std::string_literals;

std::string Bytes(std::initializer_list<int> Values) {
  std::string Text;
  for (const int Value : Values) Text += char(Value);
  return Text;
}

// A board image as the programs build it: blanks, own symbols, flagged symbols.
std::string SampleBoard(unsigned char First) {
  std::string Board(120, ' ');
  Board[0] = char(First);
  const std::string Pieces = "123456789MV";
  for (int i = 1; i < 120; i += 3) {
    const char Symbol = Pieces[std::size_t(i) % Pieces.size()];
    Board[std::size_t(i)] = i % 2 ? Symbol : char(static_cast<unsigned char>(Symbol) | 0x80);
  }
  return Board;
}

std::vector<std::string> Collect(TMessageFramer& Framer, std::string_view Bytes) {
  std::vector<std::string> Out;
  Framer.Feed(Bytes);
  while (auto Message = Framer.Next()) Out.push_back(std::move(*Message));
  return Out;
}

// One of every kind, boards starting with each kind of first cell.
std::vector<std::string> EveryKind() {
  return {SampleBoard(' '),
          SampleBoard('V'),
          SampleBoard(0xD6),
          SampleBoard(0xB1),
          Bytes({0x42, 1, 1, 0, 5}),
          Bytes({0x42, 0, 0, 0, 0}),
          "S",
          "prohra",
          "remiza2"};
}

// Length by first byte, as the wire format lays it down.
std::size_t ExpectedLength(unsigned char First) {
  switch (First) {
    case 0x70: return 6;
    case 0x72: return 7;
    case 0x42: return 5;
    case 0x53: return 1;
    default: return 120;
  }
}

}  // namespace

TEST(SelectionMessage, CarriesRowAndColumnAsDecimalDigitBytes) {
  EXPECT_EQ(SelectionMessage(11, 5), Bytes({0x42, 0x01, 0x01, 0x00, 0x05}));
  EXPECT_EQ(SelectionMessage(0, 0), Bytes({0x42, 0x00, 0x00, 0x00, 0x00}));
  EXPECT_EQ(SelectionMessage(8, 9), Bytes({0x42, 0x00, 0x08, 0x00, 0x09}));
}

TEST(SelectionMessage, EveryCellDecodesBackToItself) {
  for (int Row = 0; Row < 12; ++Row)
    for (int Col = 0; Col < 10; ++Col) {
      const std::string Message = SelectionMessage(Row, Col);
      ASSERT_EQ(Message.size(), 5u);
      EXPECT_EQ(Message, Bytes({0x42, Row / 10, Row % 10, Col / 10, Col % 10}));
      EXPECT_EQ(Classify(Message), TMessageKind::Selection);
      const auto Cell = DecodeSelection(Message);
      ASSERT_TRUE(Cell.has_value()) << Row << "," << Col;
      EXPECT_EQ(*Cell, (TCellRef{Row, Col}));
    }
}

TEST(SelectionMessage, DecodeReadsOnlyTheFirstFiveBytes) {
  const auto Cell = DecodeSelection(Bytes({0x42, 1, 1, 0, 5, 0x53, 0x42}));
  ASSERT_TRUE(Cell.has_value());
  EXPECT_EQ(*Cell, (TCellRef{11, 5}));
}

TEST(SelectionMessage, DecodeRejectsShortTextsAndCellsOffTheBoard) {
  const std::vector<std::string> Rejected = {
      "",
      "B",
      Bytes({0x42, 0, 0}),
      Bytes({0x42, 0, 0, 0}),
      Bytes({0x42, 1, 2, 0, 0}),     // row 12
      Bytes({0x42, 0, 0xFF, 0, 0}),  // row 255
      Bytes({0x42, 0xFF, 0, 0, 0}),  // row 2550
      Bytes({0x42, 0, 0, 1, 0}),     // column 10
      Bytes({0x42, 0, 0, 0, 0xFF}),  // column 255
      Bytes({0x53, 0, 0, 0, 0}),     // not a selection at all
  };
  for (const std::string& Text : Rejected) EXPECT_FALSE(DecodeSelection(Text).has_value()) << Text.size();
}

TEST(Classify, TellsTheKindsApart) {
  struct TCase {
    std::string Text;
    TMessageKind Kind;
  };
  const std::vector<TCase> Cases = {
      {"prohra", TMessageKind::LossNotice},
      {"remiza2", TMessageKind::DrawNotice},
      // Near notices: case, trailing blank, missing or extra characters.
      {"Prohra", TMessageKind::Unknown},
      {"PROHRA", TMessageKind::Unknown},
      {"prohra ", TMessageKind::Unknown},
      {"prohr", TMessageKind::Unknown},
      {"Remiza2", TMessageKind::Unknown},
      {"remiza2 ", TMessageKind::Unknown},
      {"remiza", TMessageKind::Unknown},
      {"remiza3", TMessageKind::Unknown},
      {"B", TMessageKind::Selection},
      {Bytes({0x42, 0, 8, 0, 9}), TMessageKind::Selection},
      {"S", TMessageKind::Deselection},
      {"S" + std::string(119, ' '), TMessageKind::Deselection},
      {SampleBoard(' '), TMessageKind::Board},
      {SampleBoard('9'), TMessageKind::Board},
      {SampleBoard('M'), TMessageKind::Board},
      {SampleBoard(0xB9), TMessageKind::Board},
      {SampleBoard(0xCD), TMessageKind::Board},
      {SampleBoard(0xD6), TMessageKind::Board},
      {SampleBoard(' ') + "S", TMessageKind::Board},  // a board and a deselection in one read
      {SampleBoard(' ').substr(0, 119), TMessageKind::Unknown},
      {std::string(1, ' '), TMessageKind::Unknown},
      {"", TMessageKind::Unknown},
  };
  for (const TCase& Case : Cases)
    EXPECT_EQ(Classify(Case.Text), Case.Kind) << "text of " << Case.Text.size() << " bytes: " << Case.Text;
}

TEST(MessageLength, FollowsTheFirstByte) {
  for (int First = 0; First < 256; ++First)
    EXPECT_EQ(MessageLength(static_cast<unsigned char>(First)), ExpectedLength(static_cast<unsigned char>(First)))
        << "first byte " << First;
}

TEST(MessageFramer, EveryKindSplitAtEveryPointComesOutOnce) {
  for (const std::string& Message : EveryKind()) {
    for (std::size_t Split = 0; Split <= Message.size(); ++Split) {
      TMessageFramer Framer;
      std::vector<std::string> Out = Collect(Framer, std::string_view(Message).substr(0, Split));
      const auto Rest = Collect(Framer, std::string_view(Message).substr(Split));
      Out.insert(Out.end(), Rest.begin(), Rest.end());
      ASSERT_EQ(Out.size(), 1u) << "message of " << Message.size() << " bytes split at " << Split;
      EXPECT_EQ(Out[0], Message);
      EXPECT_EQ(Framer.Pending(), 0u);
    }
    TMessageFramer Framer;
    std::vector<std::string> Out;
    for (const char Byte : Message) {
      const auto Got = Collect(Framer, std::string_view(&Byte, 1));
      Out.insert(Out.end(), Got.begin(), Got.end());
    }
    ASSERT_EQ(Out.size(), 1u);
    EXPECT_EQ(Out[0], Message);
    EXPECT_EQ(Framer.Pending(), 0u);
  }
}

TEST(MessageFramer, JoinedMessagesComeOutInOrder) {
  const std::string Board = SampleBoard(' ');
  TMessageFramer Framer;
  EXPECT_EQ(Collect(Framer, Board + "S"), (std::vector<std::string>{Board, "S"}));
  EXPECT_EQ(Collect(Framer, "prohra" + Board), (std::vector<std::string>{"prohra", Board}));
  EXPECT_EQ(Collect(Framer, "remiza2" + SelectionMessage(3, 4) + "S"),
            (std::vector<std::string>{"remiza2", SelectionMessage(3, 4), "S"}));
  EXPECT_EQ(Framer.Pending(), 0u);
}

// A reader that stops between two messages (a message box lets the next read
// in) feeds the same framer again: what it fed comes out after what was
// already buffered, each message once.
TEST(MessageFramer, FeedingBetweenTwoMessagesKeepsTheOrder) {
  const std::string Board = SampleBoard('V');
  TMessageFramer Framer;
  Framer.Feed("prohra" + SelectionMessage(3, 4) + Board.substr(0, 50));
  EXPECT_EQ(Framer.Next(), "prohra");
  Framer.Feed(Board.substr(50) + "S");
  EXPECT_EQ(Framer.Next(), SelectionMessage(3, 4));
  EXPECT_EQ(Framer.Next(), Board);
  EXPECT_EQ(Framer.Next(), "S");
  EXPECT_EQ(Framer.Next(), std::nullopt);
  EXPECT_EQ(Framer.Pending(), 0u);
}

TEST(MessageFramer, NearNoticesOfANoticesLengthAreDeliveredAsUnknownAndDoNotShiftWhatFollows) {
  const std::string Board = SampleBoard(0xB5);
  for (const std::string& Near : {"prohrA"s, "pROHRA"s, "remiza3"s, "remizA2"s}) {
    TMessageFramer Framer;
    const auto Out = Collect(Framer, Near + "S" + SelectionMessage(7, 1) + Board);
    ASSERT_EQ(Out.size(), 4u) << Near;
    EXPECT_EQ(Out[0], Near);
    EXPECT_EQ(Classify(Out[0]), TMessageKind::Unknown);
    EXPECT_EQ(Out[1], "S");
    EXPECT_EQ(Out[2], SelectionMessage(7, 1));
    EXPECT_EQ(Out[3], Board);
    EXPECT_EQ(Framer.Pending(), 0u);
  }
}

TEST(MessageFramer, NearNoticesCutByTheLengthRule) {
  // "prohra " starts like the loss notice, so six bytes are cut; the blank
  // then opens a board (a board may start with a blank cell).
  const std::string Board = SampleBoard(' ');
  {
    TMessageFramer Framer;
    const auto Out = Collect(Framer, "prohra" + Board + "S");
    ASSERT_EQ(Out.size(), 3u);
    EXPECT_EQ(Out[0], "prohra");
    EXPECT_EQ(Out[1], Board);
    EXPECT_EQ(Out[2], "S");
  }
  // "Prohra" starts with no notice's byte: by the length rule it opens a
  // board-sized message, and nothing comes out until 120 bytes are there.
  {
    TMessageFramer Framer;
    EXPECT_TRUE(Collect(Framer, "Prohra").empty());
    EXPECT_EQ(Framer.Pending(), 6u);
    EXPECT_EQ(Classify("Prohra"), TMessageKind::Unknown);
    const std::string Rest(114, ' ');
    const auto Out = Collect(Framer, Rest + "S");
    ASSERT_EQ(Out.size(), 2u);
    EXPECT_EQ(Out[0], "Prohra" + Rest);
    EXPECT_EQ(Out[1], "S");
    EXPECT_EQ(Framer.Pending(), 0u);
  }
}

TEST(MessageFramer, TruncatedMessagesYieldNothing) {
  for (const std::string& Message : EveryKind())
    for (std::size_t Length = 1; Length < Message.size(); ++Length) {
      TMessageFramer Framer;
      EXPECT_TRUE(Collect(Framer, std::string_view(Message).substr(0, Length)).empty())
          << Message.size() << "-byte message cut to " << Length;
      EXPECT_EQ(Framer.Pending(), Length);
      EXPECT_LT(Framer.Pending(), Message.size());
    }
}

TEST(MessageFramer, EmptyFeedsChangeNothing) {
  TMessageFramer Framer;
  EXPECT_TRUE(Collect(Framer, "").empty());
  EXPECT_EQ(Framer.Pending(), 0u);
  EXPECT_TRUE(Collect(Framer, "rem").empty());
  EXPECT_TRUE(Collect(Framer, "").empty());
  EXPECT_EQ(Framer.Pending(), 3u);
  EXPECT_EQ(Collect(Framer, "iza2"), (std::vector<std::string>{"remiza2"}));
}

TEST(MessageFramer, RandomChunksOfALongStreamGiveTheSameMessages) {
  std::mt19937 Random(20240611);
  std::vector<std::string> Sent;
  std::string Stream;
  // Random first bytes: all five kinds, near notices and odd boards alike.
  while (Stream.size() < 4'000'000) {
    std::string Message(1, char(Random() % 256));
    const std::size_t Length = ExpectedLength(static_cast<unsigned char>(Message[0]));
    while (Message.size() < Length) Message += char(Random() % 256);
    Stream += Message;
    Sent.push_back(std::move(Message));
  }

  TMessageFramer Whole;
  const std::vector<std::string> AtOnce = Collect(Whole, Stream);
  ASSERT_EQ(AtOnce.size(), Sent.size());
  EXPECT_TRUE(AtOnce == Sent);
  EXPECT_EQ(Whole.Pending(), 0u);

  TMessageFramer Chunked;
  std::vector<std::string> Received;
  std::size_t MaxPending = 0;
  for (std::size_t At = 0; At < Stream.size();) {
    // Mostly small pieces, now and then a large one that spans many messages.
    const std::size_t Size = Random() % 10 == 0 ? 1 + Random() % 5000 : 1 + Random() % 200;
    const std::size_t Take = std::min(Size, Stream.size() - At);
    for (auto& Message : Collect(Chunked, std::string_view(Stream).substr(At, Take)))
      Received.push_back(std::move(Message));
    MaxPending = std::max(MaxPending, Chunked.Pending());
    ASSERT_LT(Chunked.Pending(), 120u);
    At += Take;
  }
  EXPECT_EQ(Chunked.Pending(), 0u);
  EXPECT_GT(MaxPending, 100u);  // the chunks did cut boards in part
  ASSERT_EQ(Received.size(), Sent.size());
  EXPECT_TRUE(Received == Sent);
}
