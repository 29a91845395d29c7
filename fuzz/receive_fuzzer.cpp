// Fuzz target of the receive path. Whatever bytes the opponent's connection
// carries, cut into reads wherever the input says, go through the program's
// read handler, the framing and the dispatch into the real main window and
// game state. After every read a reference model of the wire format and of the
// intake rules, written here from the message table alone, says what the game
// state must be; any difference, crash, sanitizer report or hang is a finding.
// The program plays the server, or the client with TARVENKA_FUZZ_ROLE=client.
//
// Input layout:
//   byte 0   bits 0-1: the game state to start from (TStart);
//            bit 2: also end a read at every message end, so that the state
//                   is compared after every single message;
//            bit 3: deliver the next read while a message box is open, as the
//                   modal box's own event loop does.
//   byte 1   n, the number of read lengths that follow
//   n bytes  each byte c is a read of c + 1 bytes
//   rest     the byte stream; what the listed reads leave of it is one more read
#include <QCoreApplication>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "game/Geometry.h"
#include "game/PieceKinds.h"
#include "game/Texts.h"
#include "game/Unit2.h"
#include "vcl/Forms.h"
#include "vcl/Seams.h"
#include "window/Unit1.h"

namespace {

static_assert(sizeof(Board) == 120, "the board image is 120 bytes");

enum class TStart { Fresh, ServerReady, OpponentsTurn, OwnTurn };

constexpr unsigned char AlignedBit = 0x04;
constexpr unsigned char NestedBit = 0x08;

[[noreturn]] void Fail(const std::string& What) {
  std::fprintf(stderr, "receive_fuzzer: %s\n", What.c_str());
  std::fflush(stderr);
  std::abort();
}

bool PumpUntil(const std::function<bool()>& Condition) {
  const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!Condition()) {
    if (std::chrono::steady_clock::now() > Deadline) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    if (!Condition()) QThread::usleep(20);
  }
  return true;
}

bool IsLakeCell(int i) { return IsLake(i / 10, i % 10); }

// Message length by its first byte, as the wire format lays it down.
std::size_t LengthOf(unsigned char First) {
  switch (First) {
    case 'p': return 6;
    case 'r': return 7;
    case 'B': return 5;
    case 'S': return 1;
    default: return 120;
  }
}

std::string CaptionFor(unsigned char Byte) {
  if (Byte == 0x20) return "";
  if (Byte & 0x80) return HiddenPiece;
  return std::string(1, char(Byte));
}

// What the program must hold after the bytes it has taken in so far.
struct TModel {
  std::array<unsigned char, 120> Image{};
  std::array<TColor, 120> Colours{};
  std::array<int, 11> Counters{};
  int PieceTotal = 0;
  bool BoardReceived = false;
  bool MyTurn = false;
  bool ServerSetupDone = false;
  bool Client = false;
  // The player's own doings, which nothing received may change.
  int PlacedCount = 0;
  int SelRow = 0;
  int SelCol = 0;
  bool MoveMade = false;
  int OppSelRow = 0;
  int OppSelCol = 0;
  std::string Status;
  std::vector<std::string> Boxes;
  int Terminations = 0;
  // The end has been told: nothing after it is taken in.
  bool Ended = false;
  std::string Sent;
  std::string Pending;
  // Runs while a box is open: a real box lets the next read in, whose
  // messages are taken before the rest of the message that opened it.
  std::function<void()> WhileBoxOpen;

  void Feed(std::string_view Bytes) {
    Pending += Bytes;
    while (!Pending.empty() && Pending.size() >= LengthOf(static_cast<unsigned char>(Pending[0]))) {
      const std::string Message = Pending.substr(0, LengthOf(static_cast<unsigned char>(Pending[0])));
      Pending.erase(0, Message.size());
      Take(Message);
    }
  }

  void Box(const char* Text) {
    Boxes.emplace_back(Text);
    if (WhileBoxOpen) WhileBoxOpen();
  }

  // Every box that a received message opens tells the end of the game.
  void End(const char* Text) {
    Ended = true;
    Box(Text);
    ++Terminations;
  }

  void Colour(TColor Value) {
    const int i = OppSelRow * 10 + OppSelCol;
    if (!IsLakeCell(i)) Colours[i] = Value;
  }

  void Take(const std::string& M) {
    const auto At = [&](std::size_t i) { return static_cast<unsigned char>(M[i]); };
    if (Ended) return;
    if (M == "prohra") {
      End(YouLost);
    } else if (M == "remiza2") {
      End(OpponentStuck);
    } else if (M[0] == 'B') {
      const int Row = At(1) * 10 + At(2);
      const int Col = At(3) * 10 + At(4);
      if (Row < 12 && Col < 10) {
        OppSelRow = Row;
        OppSelCol = Col;
        Colour(clBlue);
      }
    } else if (M[0] == 'S') {
      Colour(clOlive);
    } else if (M[0] == 'p' || M[0] == 'r') {
      // starts like a notice but is none
    } else if (BoardReceived) {
      Prepsat(M);
      Status = YourTurn;
      MyTurn = true;
      Colour(clOlive);
    } else {
      // The server answers the client's setup board with its own and moves first.
      if (!Client && ServerSetupDone) Sent.append(reinterpret_cast<const char*>(Image.data()), Image.size());
      BoardReceived = true;
      PieceTotal = 80;
      for (int i = 0; i < 120; ++i)
        if (At(i) != 0x20 && At(i) < 0x80) Image[i] = At(i) | 0x80;
      if (!Client) MyTurn = true;
    }
  }

  void Prepsat(const std::string& M) {
    const auto At = [&](int i) { return static_cast<unsigned char>(M[std::size_t(i)]); };
    bool Movable = false;
    int Count = 0;
    for (int i = 0; i < 120; ++i) {
      const unsigned char b = At(i);
      if (b >= 0x80 && b != 0xCD && b != 0xD6) {
        for (int dr = -1; dr <= 1; ++dr)
          for (int dc = -1; dc <= 1; ++dc) {
            const int r = i / 10 + dr;
            const int c = i % 10 + dc;
            if ((dr || dc) && r >= 0 && r < 12 && c >= 0 && c < 10 && At(r * 10 + c) < 0x7F) Movable = true;
          }
      }
      Image[i] = b == 0x20 ? 0x20 : b ^ 0x80;
      if (b != 0x20) ++Count;
    }
    if (!Movable) {
      End(YouAreStuck);
      Sent += "remiza2";
    }
    if (Count == PieceTotal) return;
    PieceTotal = Count;
    for (std::size_t k = 0; k < PieceKinds.size(); ++k) {
      Counters[k] = 0;
      for (const unsigned char Byte : Image)
        if (Byte == (static_cast<unsigned char>(PieceKinds[k].Symbol) | 0x80)) ++Counters[k];
    }
  }
};

struct THarness {
  bool Client = false;
  QTcpServer Host;  // the listener that plays the server for the client role
  QTcpSocket* Peer = nullptr;
  TCustomWinSocket* Connection = nullptr;
  std::string PeerReceived;
  std::vector<std::string> Boxes;
  int Terminations = 0;
  std::deque<std::string> Reads;
  // The same reads as the model takes them; it runs ahead of the program.
  std::deque<std::string> ModelReads;
  bool Nested = false;
  TModel Model;
  // Totals over the run, reported at exit.
  unsigned long long Inputs = 0;
  unsigned long long StreamBytes = 0;
  unsigned long long ReadEvents = 0;
  unsigned long long BytesRead = 0;
};

THarness* H = nullptr;

void TakeFromPeer() {
  const QByteArray Bytes = H->Peer->readAll();
  H->PeerReceived.append(Bytes.constData(), std::size_t(Bytes.size()));
}

// Puts the bytes into the server's end of the connection, where the read
// handler will find them.
void Put(const std::string& Bytes) {
  const int Before = H->Connection->ReceiveLength();
  H->Peer->write(Bytes.data(), qint64(Bytes.size()));
  H->Peer->flush();
  if (!PumpUntil([&] { return H->Connection->ReceiveLength() >= Before + int(Bytes.size()); }))
    Fail("bytes written by the peer did not arrive");
  if (H->Connection->ReceiveLength() != Before + int(Bytes.size())) Fail("more bytes arrived than were written");
}

void ReadEvent() {
  H->BytesRead += std::size_t(H->Connection->ReceiveLength());
  ++H->ReadEvents;
  if (H->Client)
    Form1->ClientSocket1Read(Form1->ClientSocket1, H->Connection);
  else
    Form1->ServerSocket1ClientRead(Form1->ServerSocket1, H->Connection);
}

void ShowMessageSeam(const std::string& Text) {
  H->Boxes.push_back(Text);
  // While a real box is open its event loop delivers further reads.
  if (H->Nested && !H->Reads.empty()) {
    const std::string Next = std::move(H->Reads.front());
    H->Reads.pop_front();
    Put(Next);
    ReadEvent();
  }
}

std::string Describe(const std::string& Bytes) {
  std::string Text;
  char Hex[4];
  for (const char Byte : Bytes) {
    std::snprintf(Hex, sizeof Hex, "%02x ", static_cast<unsigned char>(Byte));
    Text += Hex;
  }
  return Text;
}

bool IsDecimal(const std::string& Text) {
  std::size_t i = Text.starts_with('-') ? 1 : 0;
  if (i == Text.size()) return false;
  for (; i < Text.size(); ++i)
    if (Text[i] < '0' || Text[i] > '9') return false;
  return true;
}

void Check(const char* Where) {
  const TModel& M = H->Model;
  const auto Mismatch = [&](const std::string& What) { Fail(std::string(Where) + ": " + What); };
  if (Board.size() != 120) Mismatch("board is not 120 bytes");
  for (int i = 0; i < 120; ++i) {
    if (Board[i] != M.Image[i])
      Mismatch("Board[" + std::to_string(i) + "] is " + std::to_string(Board[i]) + ", expected " +
               std::to_string(M.Image[i]));
    if (Cells[i]->Caption() != CaptionFor(Board[i]))
      Mismatch("cell " + std::to_string(i) + " shows [" + Describe(Cells[i]->Caption()) + "] for byte " +
               std::to_string(Board[i]));
    if (IsLakeCell(i) && Cells[i]->Color() != clMaroon) Mismatch("lake " + std::to_string(i) + " lost its colour");
    if (Cells[i]->Color() != M.Colours[i]) Mismatch("cell " + std::to_string(i) + " has the wrong colour");
  }
  if (OppSelRow < 0 || OppSelRow >= 12 || OppSelCol < 0 || OppSelCol >= 10)
    Mismatch("opponent selection off the board");
  if (OppSelRow != M.OppSelRow || OppSelCol != M.OppSelCol) Mismatch("opponent selection differs");
  for (std::size_t k = 0; k < Counters.size(); ++k) {
    const std::string& Caption = Counters[k]->Caption();
    if (!IsDecimal(Caption)) Mismatch("counter " + std::to_string(k) + " holds [" + Caption + "]");
    if (Caption != std::to_string(M.Counters[k]))
      Mismatch("counter " + std::to_string(k) + " is " + Caption + ", expected " + std::to_string(M.Counters[k]));
  }
  if (PieceTotal != M.PieceTotal)
    Mismatch("PieceTotal " + std::to_string(PieceTotal) + " vs " + std::to_string(M.PieceTotal));
  if (BoardReceived != M.BoardReceived) Mismatch("BoardReceived differs");
  if (MyTurn != M.MyTurn) Mismatch("MyTurn differs");
  if (ServerSetupDone != M.ServerSetupDone) Mismatch("ServerSetupDone changed");
  if (PlacedCount != M.PlacedCount || SelRow != M.SelRow || SelCol != M.SelCol || MoveMade != M.MoveMade)
    Mismatch("the player's own placement or selection changed");
  if (StatusLine->Caption() != M.Status) Mismatch("status line reads [" + StatusLine->Caption() + "]");
  if (H->Boxes != M.Boxes) Mismatch("message boxes differ (" + std::to_string(H->Boxes.size()) + " shown)");
  if (H->Terminations != M.Terminations) Mismatch("ending asked for a different number of times");
  if (PeerSocket != H->Connection || !H->Connection->Connected()) Mismatch("the opponent's connection was lost");
  if (H->Connection->ReceiveLength() != 0) Mismatch("bytes were left unread in the connection");
  PumpUntil([] {
    TakeFromPeer();
    return H->PeerReceived.size() >= H->Model.Sent.size();
  });
  if (H->PeerReceived != M.Sent)
    Mismatch("sent [" + Describe(H->PeerReceived) + "], expected [" + Describe(M.Sent) + "]");
}

// One read event with these bytes, then the comparison.
void Read(const std::string& Bytes, const char* Where) {
  Put(Bytes);
  H->Model.Feed(Bytes);
  ReadEvent();
  Check(Where);
}

// A side's image after placing its pieces in index order from FirstRow.
std::string SetupImage(int FirstRow, unsigned char Bit = 0) {
  std::string Image(120, ' ');
  for (int i = 0; i < 40; ++i) Image[std::size_t(FirstRow * 10 + i)] = char(SetupOrder[std::size_t(i)] | Bit);
  return Image;
}

// While a box of the model is open the next read comes in, as it does for
// the program (ShowMessageSeam).
void ModelTakesNextRead() {
  if (!H->Nested || H->ModelReads.empty()) return;
  const std::string Next = std::move(H->ModelReads.front());
  H->ModelReads.pop_front();
  H->Model.Feed(Next);
}

// The model starts from the program's own state.
void Snapshot() {
  TModel& M = H->Model;
  M = TModel();
  M.WhileBoxOpen = ModelTakesNextRead;
  for (int i = 0; i < 120; ++i) {
    M.Image[i] = Board[i];
    M.Colours[i] = Cells[i]->Color();
  }
  for (std::size_t k = 0; k < Counters.size(); ++k) M.Counters[k] = std::atoi(Counters[k]->Caption().c_str());
  M.PieceTotal = PieceTotal;
  M.BoardReceived = BoardReceived;
  M.MyTurn = MyTurn;
  M.ServerSetupDone = ServerSetupDone;
  M.Client = H->Client;
  M.PlacedCount = PlacedCount;
  M.SelRow = SelRow;
  M.SelCol = SelCol;
  M.MoveMade = MoveMade;
  M.OppSelRow = OppSelRow;
  M.OppSelCol = OppSelCol;
  M.Status = StatusLine->Caption();
  H->Boxes.clear();
  H->Terminations = 0;
}

void Drain(std::size_t Count) {
  if (!PumpUntil([&] {
        TakeFromPeer();
        return H->PeerReceived.size() >= Count;
      }))
    Fail("the program did not send what its setup sends");
  H->PeerReceived.clear();
}

void StartServerGame(TStart Start) {
  if (Start != TStart::Fresh) {
    // The server completes its setup before anything arrived from the client.
    PeerSocket = nullptr;
    for (int i = 80; i < 120; ++i) Cells[i]->FFOnClick(nullptr);
    PeerSocket = H->Connection;
  }
  if (Start == TStart::OpponentsTurn || Start == TStart::OwnTurn) {
    Put(SetupImage(0));
    ReadEvent();
    Drain(120);
    // The server's own clicks: select (8,9) and, for the opponent's turn, move it up.
    Cells[89]->FFOnClick(nullptr);
    if (Start == TStart::OpponentsTurn) Cells[79]->FFOnClick(nullptr);
    Drain(Start == TStart::OpponentsTurn ? 125 : 5);
  }
}

void StartClientGame(TStart Start) {
  if (Start != TStart::Fresh) {
    // The client's setup board leaves with its 40th piece.
    for (int i = 0; i < 40; ++i) Cells[i]->FFOnClick(nullptr);
    Drain(120);
  }
  if (Start == TStart::OpponentsTurn || Start == TStart::OwnTurn) {
    // The server's setup board; the server moves first.
    Put(SetupImage(8));
    ReadEvent();
  }
  if (Start == TStart::OwnTurn) {
    // The server's first move, (8,9) up to (7,9), then the client selects (3,9).
    std::string Image = SetupImage(0, 0x80);
    const std::string Server = SetupImage(8);
    std::copy(Server.begin() + 80, Server.end(), Image.begin() + 80);
    std::swap(Image[79], Image[89]);
    Put(Image);
    ReadEvent();
    Cells[39]->FFOnClick(nullptr);
    Drain(5);
  }
}

// The state of a freshly started program whose opponent is connected, then
// the chosen point of a game reached by the program's own steps.
void StartGame(TStart Start) {
  TakeFromPeer();
  H->PeerReceived.clear();
  Board.fill(' ');
  PlacedCount = 0;
  MyTurn = false;
  MoveMade = false;
  SelRow = 0;
  SelCol = 0;
  PieceTotal = 0;
  ServerSetupDone = false;
  GameOver = false;
  BoardReceived = false;
  OppSelRow = 0;
  OppSelCol = 0;
  for (int i = 0; i < 120; ++i) {
    Cells[i]->SetCaption("");
    Cells[i]->SetColor(IsLakeCell(i) ? clMaroon : clOlive);
  }
  for (std::size_t k = 0; k < Counters.size(); ++k) Counters[k]->SetCaption(std::to_string(PieceKinds[k].Count));
  StatusLine->SetCaption(H->Client ? OpponentStarts : YouStart);
  PeerSocket = H->Connection;
  if (H->Client)
    StartClientGame(Start);
  else
    StartServerGame(Start);
  H->PeerReceived.clear();
  Snapshot();
  Check("start");
}

// Message ends in Stream, for a framer that starts empty.
std::vector<std::size_t> MessageEnds(std::string_view Stream) {
  std::vector<std::size_t> Ends;
  std::size_t At = 0;
  while (At < Stream.size()) {
    At += LengthOf(static_cast<unsigned char>(Stream[At]));
    if (At <= Stream.size()) Ends.push_back(At);
  }
  return Ends;
}

std::deque<std::string> CutIntoReads(const uint8_t* Data, size_t Size, bool Aligned) {
  std::size_t Count = Size > 1 ? Data[1] : 0;
  std::size_t At = 2;
  std::vector<std::size_t> Lengths;
  for (; Count > 0 && At < Size; --Count, ++At) Lengths.push_back(std::size_t(Data[At]) + 1);
  const std::string_view Stream(reinterpret_cast<const char*>(Data) + std::min(At, Size), Size - std::min(At, Size));
  std::vector<std::size_t> Cuts;
  std::size_t Pos = 0;
  for (const std::size_t Length : Lengths) {
    if (Pos + Length >= Stream.size()) break;
    Pos += Length;
    Cuts.push_back(Pos);
  }
  if (Aligned) {
    const std::vector<std::size_t> Ends = MessageEnds(Stream);
    Cuts.insert(Cuts.end(), Ends.begin(), Ends.end());
    std::sort(Cuts.begin(), Cuts.end());
  }
  std::deque<std::string> Reads;
  // The same reads as the model takes them; it runs ahead of the program.
  std::deque<std::string> ModelReads;
  std::size_t From = 0;
  for (const std::size_t Cut : Cuts) {
    if (Cut <= From || Cut > Stream.size()) continue;
    Reads.emplace_back(Stream.substr(From, Cut - From));
    From = Cut;
  }
  if (From < Stream.size()) Reads.emplace_back(Stream.substr(From));
  return Reads;
}

// Leaves the framing at a message boundary for the next input, and proves
// that it is: a selection of a cell other than the current one must land,
// unless the game has ended.
void FinishInput() {
  const std::string& Pending = H->Model.Pending;
  if (!Pending.empty()) {
    const unsigned char First = static_cast<unsigned char>(Pending[0]);
    const std::size_t Missing = LengthOf(First) - Pending.size();
    Read(std::string(Missing, First == 'B' || First == 'p' || First == 'r' ? '\0' : ' '),
         "completing the last message");
  }
  const bool AtOrigin = OppSelRow == 0 && OppSelCol == 0;
  Read(AtOrigin ? std::string("B\0\1\0\1", 5) : std::string("B\0\0\0\0", 5), "framing probe");
}

// The harness raises the read events itself, each once a whole read is in the
// connection, so that every read carries exactly the bytes it chose.
void ConnectAsServer() {
  QTcpServer Probe;
  Probe.listen(QHostAddress::LocalHost, 0);
  const int Port = Probe.serverPort();
  Probe.close();
  Form1->Edit1->SetText(std::to_string(Port));
  Form1->Button1->Click();
  if (Role() != TRole::Server) Fail("the server role could not be taken");
  const TSocketNotifyEvent Announce = Form1->ServerSocket1->OnClientConnect;
  Form1->ServerSocket1->OnClientConnect = [Announce](TObject* Sender, TCustomWinSocket* Socket) {
    H->Connection = Socket;
    Announce(Sender, Socket);
  };
  Form1->ServerSocket1->OnClientRead = [](TObject*, TCustomWinSocket*) {};
  H->Peer = new QTcpSocket;
  H->Peer->connectToHost(QHostAddress::LocalHost, quint16(Port));
  if (!PumpUntil([] { return H->Connection != nullptr && H->Peer->state() == QAbstractSocket::ConnectedState; }))
    Fail("the peer could not connect");
}

void ConnectAsClient() {
  if (!H->Host.listen(QHostAddress::LocalHost, 0)) Fail("no port to listen on");
  Form1->ClientSocket1->OnRead = [](TObject*, TCustomWinSocket*) {};
  Form1->Edit1->SetText(std::to_string(H->Host.serverPort()));
  Form1->Edit2->SetText("127.0.0.1");
  Form1->Button2->Click();
  if (!PumpUntil([] { return H->Host.hasPendingConnections() && Role() == TRole::Client; }))
    Fail("the client role could not be taken");
  H->Peer = H->Host.nextPendingConnection();
  H->Connection = Form1->ClientSocket1->Socket();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  H = new THarness;
  Application.Initialize();
  SetSeams({ShowMessageSeam, [](unsigned) {}, [] { ++H->Terminations; }});
  Application.CreateForm(Form1);

  const char* Setting = std::getenv("TARVENKA_FUZZ_ROLE");
  H->Client = Setting != nullptr && std::string_view(Setting) == "client";
  if (H->Client)
    ConnectAsClient();
  else
    ConnectAsServer();
  // The program sends without delay; the peer's small writes must not wait
  // for delayed acknowledgements either, or every input costs milliseconds.
  H->Peer->setSocketOption(QAbstractSocket::LowDelayOption, 1);
  // An empty read binds the connection as the opponent.
  ReadEvent();
  if (PeerSocket != H->Connection) Fail("the connection is not the opponent's");
  std::atexit([] {
    std::fprintf(stderr,
                 "receive_fuzzer: %llu inputs, %llu bytes of input streams, %llu read events, %llu bytes read\n",
                 H->Inputs, H->StreamBytes, H->ReadEvents, H->BytesRead);
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  const unsigned char Control = Size > 0 ? Data[0] : 0;
  StartGame(TStart(Control & 0x03));
  H->Reads = CutIntoReads(Data, Size, (Control & AlignedBit) != 0);
  ++H->Inputs;
  for (const std::string& Read : H->Reads) H->StreamBytes += Read.size();
  H->Nested = (Control & NestedBit) != 0;
  H->ModelReads = H->Reads;
  while (!H->Reads.empty()) {
    const std::string Next = std::move(H->Reads.front());
    H->Reads.pop_front();
    if (!H->ModelReads.empty()) H->ModelReads.pop_front();
    Read(Next, "after a read");
  }
  H->Nested = false;
  FinishInput();
  return 0;
}
