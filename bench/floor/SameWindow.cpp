// What the game's window costs when it is built in plain toolkit code, with
// nothing of the program's own layer or rules: the same controls, texts,
// fonts and colours, the network library loaded and a listening socket and a
// client socket made, as the program makes them. Set beside the 120-label
// floor, it shows what the window's content itself costs at start-up.
// It runs until it is killed, as the game does.
#include <QApplication>
#include <QFontDatabase>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QWidget>

#include "game/PieceKinds.h"

namespace {

QFont Font(int Pixels, bool Fixed) {
  QString Family = "MS Sans Serif";
  for (const QString& Candidate : QFont::substitutes(Family))
    if (QFontDatabase::hasFamily(Candidate)) {
      Family = Candidate;
      break;
    }
  QFont Result(Family);
  Result.setPixelSize(Pixels);
  Result.setStyleHint(QFont::SansSerif);
  Result.setFixedPitch(Fixed);
  return Result;
}

QLabel* Label(QWidget* Window, int Left, int Top, const QString& Text, const QFont* Own = nullptr) {
  auto* Result = new QLabel(Text, Window);
  Result->setTextFormat(Qt::PlainText);
  if (Own) Result->setFont(*Own);
  Result->move(Left, Top);
  Result->resize(Result->sizeHint());
  return Result;
}

void Fill(QWidget* Widget, const QColor& Colour) {
  QPalette Palette = Widget->palette();
  Palette.setColor(QPalette::Window, Colour);
  Widget->setPalette(Palette);
  Widget->setAutoFillBackground(true);
}

}  // namespace

int main(int argc, char** argv) {
  QApplication App(argc, argv);
  QFont::insertSubstitutions("MS Sans Serif", {"Liberation Sans", "Arial", "DejaVu Sans"});
  QApplication::setFont(Font(11, false));
  const QFont Legend = Font(13, false);
  const QFont Heading = Font(11, true);

  QWidget Window;
  Window.setWindowTitle("Tarvenka");
  for (int i = 0; i < 120; ++i) {
    auto* Cell = new QLabel(&Window);
    Cell->setGeometry(10 + 31 * (i % 10), 10 + 31 * (i / 10), 30, 30);
    Cell->setAlignment(Qt::AlignCenter);
    const int Row = i / 10;
    const int Col = i % 10;
    const bool Lake = Row >= 4 && Row <= 7 && (Col == 2 || Col == 3 || Col == 6 || Col == 7);
    Fill(Cell, Lake ? QColor(128, 0, 0) : QColor(128, 128, 0));
  }
  auto* Server = new QPushButton("Server", &Window);
  Server->setGeometry(0, 400, 65, 25);
  auto* Client = new QPushButton("Klient", &Window);
  Client->setGeometry(0, 432, 65, 25);
  Label(&Window, 72, 408, "Port:");
  auto* Port = new QLineEdit("1234", &Window);
  Port->setGeometry(96, 408, 57, 21);
  Label(&Window, 72, 432, "IP:");
  auto* Address = new QLineEdit(&Window);
  Address->setGeometry(96, 432, 81, 21);
  for (std::size_t i = 0; i < PieceKinds.size(); ++i) {
    const int Top = 64 + 24 * int(i);
    Label(&Window, 352, Top, QString::fromUtf8(PieceKinds[i].Legend), &Legend);
    Label(&Window, 456, Top, QString::number(PieceKinds[i].Count), &Legend);
  }
  Label(&Window, 432, 0, "počet figur ", &Heading)->setGeometry(432, 0, 53, 41);
  Label(&Window, 432, 40, "protihráče ", &Heading);
  Label(&Window, 336, 352, "");
  Label(&Window, 296, 432, "Sebrání vlajky soupeře vyhrává");
  QTcpServer Listener;
  QTcpSocket Connection;
  const QRect Used = Window.childrenRect();
  Window.setFixedSize(Used.right() + 1, Used.bottom() + 1);
  Window.move(236, 131);
  Window.show();
  Server->setFocus();
  return QApplication::exec();
}
