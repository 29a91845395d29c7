// Benchmarks on the real main window, headless: the real cells clicked with
// real mouse events, the real read handler fed over a real loopback
// connection, and a peer on a thread of its own that reads everything the
// program sends, as the other program would.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QApplication>
#include <QIcon>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QWidget>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "game/Texts.h"
#include "game/Unit2.h"
#include "protocol/MessageFramer.h"
#include "protocol/Messages.h"
#include "vcl/Forms.h"
#include "vcl/Seams.h"
#include "window/Unit1.h"

namespace {

using TClock = std::chrono::steady_clock;

std::int64_t Nanoseconds(TClock::time_point Time) {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(Time.time_since_epoch()).count();
}

// The other program: a plain socket served by a thread of its own. It reads
// whatever arrives, notes when the last bytes came, and writes what it is given.
class TPeer {
public:
  ~TPeer() { Stop(); }

  bool Connect(int Port) {
    FSocket = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in Address{};
    Address.sin_family = AF_INET;
    Address.sin_port = htons(std::uint16_t(Port));
    Address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(FSocket, reinterpret_cast<sockaddr*>(&Address), sizeof Address) != 0) return false;
    const int On = 1;
    setsockopt(FSocket, IPPROTO_TCP, TCP_NODELAY, &On, sizeof On);
    FWake = eventfd(0, EFD_NONBLOCK);
    FThread = std::thread([this] { Run(); });
    return true;
  }

  void Send(std::string_view Bytes) {
    {
      const std::lock_guard Lock(FLock);
      FOutbox.append(Bytes);
    }
    Wake();
  }

  std::uint64_t Received() const { return FReceived.load(std::memory_order_acquire); }
  // When the read that brought the latest bytes returned.
  TClock::time_point LastArrival() const {
    return TClock::time_point(std::chrono::nanoseconds(FArrival.load(std::memory_order_acquire)));
  }

  void Stop() {
    if (!FThread.joinable()) return;
    FStop = true;
    Wake();
    FThread.join();
    close(FSocket);
    close(FWake);
  }

private:
  void Wake() {
    const std::uint64_t One = 1;
    [[maybe_unused]] const auto Written = write(FWake, &One, sizeof One);
  }

  void Run() {
    std::vector<char> Buffer(1 << 16);
    while (!FStop) {
      bool Pending;
      {
        const std::lock_guard Lock(FLock);
        Pending = FSent < FOutbox.size();
      }
      pollfd Fds[2] = {{FSocket, short(POLLIN | (Pending ? POLLOUT : 0)), 0}, {FWake, POLLIN, 0}};
      if (poll(Fds, 2, -1) < 0) continue;
      if (Fds[1].revents & POLLIN) {
        std::uint64_t Count;
        [[maybe_unused]] const auto Read = read(FWake, &Count, sizeof Count);
      }
      if (Fds[0].revents & POLLIN) {
        const ssize_t Got = recv(FSocket, Buffer.data(), Buffer.size(), 0);
        if (Got <= 0) return;
        FArrival.store(Nanoseconds(TClock::now()), std::memory_order_relaxed);
        FReceived.fetch_add(std::uint64_t(Got), std::memory_order_release);
      }
      if (Fds[0].revents & POLLOUT) {
        const std::lock_guard Lock(FLock);
        const ssize_t Put = send(FSocket, FOutbox.data() + FSent, FOutbox.size() - FSent, MSG_DONTWAIT | MSG_NOSIGNAL);
        if (Put > 0) FSent += std::size_t(Put);
        if (FSent == FOutbox.size()) {
          FOutbox.clear();
          FSent = 0;
        }
      }
    }
  }

  int FSocket = -1;
  int FWake = -1;
  std::thread FThread;
  std::atomic<bool> FStop{false};
  std::mutex FLock;
  std::string FOutbox;
  std::size_t FSent = 0;
  std::atomic<std::uint64_t> FReceived{0};
  std::atomic<std::int64_t> FArrival{0};
};

TPeer Peer;
std::vector<std::string> Shown;  // message boxes, recorded instead of shown
std::array<QWidget*, BoardSize> CellWidgets{};

constexpr int Index(int Row, int Col) { return Row * BoardCols + Col; }

void Pump() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

bool PumpUntil(const std::function<bool()>& Done, std::chrono::milliseconds Timeout = std::chrono::seconds(5)) {
  const auto Deadline = TClock::now() + Timeout;
  while (!Done()) {
    if (TClock::now() > Deadline) return false;
    Pump();
  }
  return true;
}

// A left click as the window delivers it to the widget under the pointer.
void Click(int Cell) {
  QWidget* Widget = CellWidgets[std::size_t(Cell)];
  const QPointF Local(15, 15);
  const QPointF Global = Widget->mapToGlobal(Local);
  QMouseEvent Press(QEvent::MouseButtonPress, Local, Global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(Widget, &Press);
  QMouseEvent Release(QEvent::MouseButtonRelease, Local, Global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(Widget, &Release);
}

// Images as the client holds them: its pieces fill rows 0 to 3 in the
// order of its setup clicks.
std::string ClientImage() {
  std::string Image(BoardSize, ' ');
  for (int k = 0; k < 40; ++k) Image[std::size_t(k)] = SetupOrder[std::size_t(k)];
  return Image;
}

std::string ServerPiecesAt(std::string Image) {
  // The server set up row 11 first, column by column, then rows 10, 9 and 8.
  for (int k = 0; k < 40; ++k) Image[std::size_t(Index(11 - k / 10, k % 10))] = char(SetupOrder[std::size_t(k)] | 0x80);
  return Image;
}

// A full board after a turn: 80 pieces.
std::string FullBoard() { return ServerPiecesAt(ClientImage()); }

// The same board after the client moved its piece from (3,0) to (4,0).
std::string FullBoardMoved() {
  std::string Image = FullBoard();
  std::swap(Image[std::size_t(Index(3, 0))], Image[std::size_t(Index(4, 0))]);
  return Image;
}

// A board with one piece of the client fewer, so that the counters are rebuilt.
std::string BoardOneTaken() {
  std::string Image = FullBoard();
  Image[std::size_t(Index(2, 4))] = ' ';
  return Image;
}

// Back to the position after the setup, with this player on turn.
void Reset() {
  TNLabel::Prepsat(FullBoard());
  for (TNLabel* Cell : Cells)
    if (Cell->Color() == clBlue) Cell->SetColor(clOlive);
  MoveMade = false;
  SelRow = -1;
  MyTurn = true;
}

QWidget* MainWidget() {
  for (QWidget* Widget : QApplication::topLevelWidgets())
    if (Widget->isVisible() && Widget->windowTitle().startsWith(ProgramCaption)) return Widget;
  return nullptr;
}

// The program as a server with a connected client, both set up, the server on turn.
bool StartGame() {
  Application.Initialize();
  TSeams Seams;
  Seams.ShowMessage = [](const std::string& Text) { Shown.push_back(Text); };
  Seams.Sleep = [](unsigned) {};
  SetSeams(Seams);
  Application.CreateForm(Form1);
  Form1->Show();
  QWidget* Window = MainWidget();
  if (!Window) return false;
  for (int i = 0; i < int(BoardSize); ++i) {
    CellWidgets[std::size_t(i)] = Window->childAt(10 + 31 * (i % BoardCols) + 15, 10 + 31 * (i / BoardCols) + 15);
    if (!CellWidgets[std::size_t(i)]) return false;
  }
  int Port;
  {
    QTcpServer Probe;
    Probe.listen(QHostAddress::LocalHost, 0);
    Port = Probe.serverPort();
  }
  Form1->Edit1->SetText(std::to_string(Port));
  Form1->Button1Click(nullptr);
  if (Role() != TRole::Server || !Peer.Connect(Port)) return false;
  if (!PumpUntil([] { return Shown.size() >= 2; })) return false;  // the client is announced
  for (int k = 0; k < 40; ++k) Click(Index(11 - k / 10, k % 10));
  Peer.Send(ClientImage());
  if (!PumpUntil([] { return BoardReceived && MyTurn && Peer.Received() >= BoardSize; })) return false;
  Reset();
  return PlacedCount == 40 && Board[Index(8, 0)] == '5' && Cells[Index(3, 0)]->Caption() == HiddenPiece;
}

// select + move + end of turn: two clicks, the selection and the board handed
// to the connection. The opponent's answer is stood in for by giving the
// turn back.
void BM_MoveClick(benchmark::State& State) {
  Reset();
  const int Home = Index(8, 0);
  const int Out = Index(7, 0);
  int From = Home;
  int To = Out;
  const std::uint64_t SentBefore = Peer.Received();
  for (auto _ : State) {
    MyTurn = true;
    Click(From);
    Click(To);
    std::swap(From, To);
  }
  // The loop's clock has stopped: checks and the drain are not timed.
  const bool Moved = !MyTurn && Board[std::size_t(From)] == '5';
  const std::uint64_t Expected = SentBefore + State.iterations() * (5 + BoardSize);
  const bool AllSent = PumpUntil([&] { return Peer.Received() >= Expected; });
  if (!Moved || !AllSent) State.SkipWithError("the clicks did not move the piece and send the board");
  State.counters["bytes_sent_per_move"] = double(5 + BoardSize);
}
BENCHMARK(BM_MoveClick);

// The same two clicks, then what the next frame does: the window's pending
// update is handled, which paints the changed cells and flushes them.
class TPaintCounter : public QObject {
public:
  int Paints = 0;

protected:
  bool eventFilter(QObject*, QEvent* Event) override {
    if (Event->type() == QEvent::Paint) ++Paints;
    return false;
  }
};

void BM_MoveClickPainted(benchmark::State& State) {
  Reset();
  QWidget* Window = MainWidget();
  TPaintCounter Counter;
  for (QWidget* Widget : CellWidgets) Widget->installEventFilter(&Counter);
  PumpUntil([] { return false; }, std::chrono::milliseconds(50));
  int From = Index(8, 0);
  int To = Index(7, 0);
  const int Before = Counter.Paints;
  for (auto _ : State) {
    MyTurn = true;
    Click(From);
    Click(To);
    QEvent Frame(QEvent::UpdateRequest);
    QCoreApplication::sendEvent(Window, &Frame);
    std::swap(From, To);
  }
  for (QWidget* Widget : CellWidgets) Widget->removeEventFilter(&Counter);
  const double PaintsPerMove = double(Counter.Paints - Before) / double(State.iterations());
  if (PaintsPerMove < 2) State.SkipWithError("the changed cells were not painted");
  State.counters["cells_painted_per_move"] = PaintsPerMove;
}
BENCHMARK(BM_MoveClickPainted);

// Taking in a full board after the opponent's turn. Two boards alternate so
// that every call changes what a turn changes: one piece moved (no recount),
// or one piece taken and given back (the counters rebuilt every call).
void BM_Prepsat(benchmark::State& State) {
  const bool Recount = State.range(0) != 0;
  Reset();
  const std::string First = FullBoard();
  const std::string Second = Recount ? BoardOneTaken() : FullBoardMoved();
  const std::string* Last = &Second;
  for (auto _ : State) {
    Last = Last == &First ? &Second : &First;
    TNLabel::Prepsat(*Last);
  }
  // The client's "4" at (2,4) is the one taken and given back.
  const bool Taken = Recount && Last == &Second;
  if (PieceTotal != (Taken ? 79 : 80) || Form1->Label19->Caption() != (Taken ? "4" : "5") ||
      Cells[std::size_t(Index(4, 0))]->Caption() != (!Recount && Last == &Second ? HiddenPiece : ""))
    State.SkipWithError("the board was not taken in as expected");
  State.SetLabel(Recount ? "with recount" : "no recount");
}
BENCHMARK(BM_Prepsat)->Arg(0)->Arg(1)->ArgName("recount");

// A stream of the opponent's turns: a selection, a deselection, another
// selection and the board (131 bytes a turn), as the read handler gets them
// from the connection. One iteration is one batch of turns written by the
// peer at once; it is done when the batch's closing selection is shown.
std::string TurnStream(int Turns) {
  std::string Stream;
  const std::string Boards[] = {FullBoard(), FullBoardMoved()};
  for (int t = 0; t < Turns; ++t) {
    Stream += SelectionMessage(3, 1 + t % 8);
    Stream += DeselectionMessage;
    Stream += SelectionMessage(2, t % 10);
    Stream += Boards[t % 2];
  }
  return Stream;
}

void BM_ReceivePath(benchmark::State& State) {
  Reset();
  const int Marker = Index(1, 9);
  const std::string Batch = TurnStream(int(State.range(0))) + SelectionMessage(1, 9);
  bool Done = true;
  for (auto _ : State) {
    Cells[std::size_t(Marker)]->SetColor(clOlive);
    Peer.Send(Batch);
    Done = PumpUntil([&] { return Cells[std::size_t(Marker)]->Color() == clBlue; }) && Done;
  }
  if (!Done || PieceTotal != 80 || !MyTurn) State.SkipWithError("the stream was not taken in");
  State.SetBytesProcessed(std::int64_t(State.iterations()) * std::int64_t(Batch.size()));
  State.counters["messages_per_s"] =
      benchmark::Counter(double(State.iterations()) * double(4 * State.range(0) + 1), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ReceivePath)->Arg(500)->ArgName("turns")->UseRealTime();

// The toolkit's floor for the same stream: what a turn changes on screen,
// done on plain labels in the cheapest way the toolkit has (two texts set,
// four repaints asked for, a colour change costing no more than that),
// with no framing, no rules and no socket. Bytes are the turn's 131.
void BM_QtFloorTurn(benchmark::State& State) {
  QWidget Window;
  std::vector<QLabel*> Labels;
  for (int i = 0; i < int(BoardSize); ++i) {
    Labels.push_back(new QLabel(&Window));
    Labels.back()->setGeometry(10 + 31 * (i % 10), 10 + 31 * (i / 10), 30, 30);
  }
  Window.show();
  PumpUntil([] { return false; }, std::chrono::milliseconds(50));
  const QString Hidden = QStringLiteral("x");
  const QString Empty;
  bool Odd = false;
  for (auto _ : State) {
    Labels[31]->update();
    Labels[31]->update();
    Labels[22]->update();
    Labels[30]->setText(Odd ? Hidden : Empty);
    Labels[40]->setText(Odd ? Empty : Hidden);
    Labels[22]->update();
    Odd = !Odd;
  }
  State.SetBytesProcessed(std::int64_t(State.iterations()) * 131);
}
BENCHMARK(BM_QtFloorTurn);

// The toolkit's floor for the transport: the same batches read from a
// loopback connection by a plain socket that keeps nothing.
void BM_QtFloorSocketRead(benchmark::State& State) {
  QTcpServer Listener;
  Listener.listen(QHostAddress::LocalHost, 0);
  TPeer Writer;
  if (!Writer.Connect(Listener.serverPort()) || !PumpUntil([&] { return Listener.hasPendingConnections(); })) {
    State.SkipWithError("no loopback connection");
    return;
  }
  QTcpSocket* Reader = Listener.nextPendingConnection();
  Reader->setReadBufferSize(64 * 1024);
  std::int64_t Taken = 0;
  QObject::connect(Reader, &QTcpSocket::readyRead, [&] { Taken += Reader->readAll().size(); });
  const std::string Batch = TurnStream(int(State.range(0))) + SelectionMessage(1, 9);
  for (auto _ : State) {
    const std::int64_t Target = Taken + std::int64_t(Batch.size());
    Writer.Send(Batch);
    PumpUntil([&] { return Taken >= Target; });
  }
  State.SetBytesProcessed(std::int64_t(State.iterations()) * std::int64_t(Batch.size()));
  Writer.Stop();
}
BENCHMARK(BM_QtFloorSocketRead)->Arg(500)->ArgName("turns")->UseRealTime();

// What drawing the program's emblem at the window icon's seven sizes costs,
// as the application does once at start-up (the library already loaded).
void BM_EmblemDrawn(benchmark::State& State) {
  for (auto _ : State) {
    QSvgRenderer Renderer(QStringLiteral(TARVENKA_EMBLEM));
    QIcon Icon;
    for (int Size : {16, 24, 32, 48, 64, 128, 256}) {
      QPixmap Pixmap(Size, Size);
      Pixmap.fill(Qt::transparent);
      QPainter Painter(&Pixmap);
      Renderer.render(&Painter);
      Painter.end();
      Icon.addPixmap(Pixmap);
    }
    benchmark::DoNotOptimize(Icon);
  }
}
BENCHMARK(BM_EmblemDrawn)->Unit(benchmark::kMillisecond);

// Framing alone: the same stream cut into messages and classified.
void BM_Framer(benchmark::State& State) {
  const std::string Stream = TurnStream(500);
  std::size_t Boards = 0;
  for (auto _ : State) {
    TMessageFramer Framer;
    // Pieces as the network may cut them.
    for (std::size_t At = 0; At < Stream.size(); At += 1448) {
      Framer.Feed(std::string_view(Stream).substr(At, 1448));
      while (const auto Message = Framer.Next()) Boards += Classify(*Message) == TMessageKind::Board;
    }
  }
  benchmark::DoNotOptimize(Boards);
  State.SetBytesProcessed(std::int64_t(State.iterations()) * std::int64_t(Stream.size()));
}
BENCHMARK(BM_Framer);

// The machine's floor for one hop of that road: a plain send of a board's
// 120 bytes on loopback, after the same pause, to the board's last byte read
// by a sleeping peer thread. The road from a real click has four such hops
// (X server, the toolkit's event thread, the user-interface thread, the peer).
void BM_WakeupFloor(benchmark::State& State) {
  QTcpServer Listener;
  Listener.listen(QHostAddress::LocalHost, 0);
  TPeer Reader;
  if (!Reader.Connect(Listener.serverPort()) || !PumpUntil([&] { return Listener.hasPendingConnections(); })) {
    State.SkipWithError("no loopback connection");
    return;
  }
  QTcpSocket* Sender = Listener.nextPendingConnection();
  const int Fd = int(Sender->socketDescriptor());
  const std::string Bytes(BoardSize, 'x');
  std::vector<double> Samples;
  for (auto _ : State) {
    std::this_thread::sleep_for(std::chrono::milliseconds(State.range(0)));
    const std::uint64_t Target = Reader.Received() + Bytes.size();
    const auto Start = TClock::now();
    [[maybe_unused]] const ssize_t Sent = ::send(Fd, Bytes.data(), Bytes.size(), MSG_NOSIGNAL);
    while (Reader.Received() < Target && TClock::now() - Start < std::chrono::seconds(1)) {
    }
    const double Seconds = std::chrono::duration<double>(Reader.LastArrival() - Start).count();
    State.SetIterationTime(Seconds);
    Samples.push_back(Seconds);
  }
  std::sort(Samples.begin(), Samples.end());
  State.counters["median_us"] = Samples.empty() ? 0.0 : Samples[Samples.size() / 2] * 1e6;
  Reader.Stop();
}
BENCHMARK(BM_WakeupFloor)->Arg(50)->ArgName("gap_ms")->UseManualTime()->Iterations(200)->Repetitions(1);

// From the move click to the board's last byte read by the peer, over
// loopback. The selection goes out Gap before the move, as a player's two
// clicks are apart; the median of all moves is reported beside the mean.
void BM_ClickToWire(benchmark::State& State) {
  Reset();
  const auto Gap = std::chrono::milliseconds(State.range(0));
  int From = Index(8, 0);
  int To = Index(7, 0);
  std::vector<double> Samples;
  bool Arrived = true;
  for (auto _ : State) {
    MyTurn = true;
    const std::uint64_t Target = Peer.Received() + 5 + BoardSize;
    Click(From);
    std::this_thread::sleep_for(Gap);
    const auto Start = TClock::now();
    Click(To);
    while (Peer.Received() < Target)
      if (TClock::now() - Start > std::chrono::seconds(1)) {
        Arrived = false;
        break;
      }
    const double Seconds = std::chrono::duration<double>(Peer.LastArrival() - Start).count();
    State.SetIterationTime(Seconds);
    Samples.push_back(Seconds);
    std::swap(From, To);
  }
  if (!Arrived) State.SkipWithError("the board did not arrive");
  std::sort(Samples.begin(), Samples.end());
  State.counters["median_us"] = Samples.empty() ? 0.0 : Samples[Samples.size() / 2] * 1e6;
  State.counters["p99_us"] = Samples.empty() ? 0.0 : Samples[Samples.size() * 99 / 100] * 1e6;
}
BENCHMARK(BM_ClickToWire)->Arg(0)->Arg(50)->ArgName("gap_ms")->UseManualTime()->Iterations(200)->Repetitions(1);

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  if (!StartGame()) {
    std::fprintf(stderr, "could not start a game against the peer\n");
    return 1;
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  Peer.Stop();
  return 0;
}
