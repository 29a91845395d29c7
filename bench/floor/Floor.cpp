// The floor for start-up and memory: the least a Qt Widgets program costs
// that shows one window with as many plain labels as the game has cells.
// Each label shows a short text, since a window without any text never loads
// a font; with --empty they show nothing, for reference. It runs until it is
// killed, as the game does.
#include <QApplication>
#include <QLabel>
#include <QWidget>
#include <cstring>

int main(int argc, char** argv) {
  const bool Empty = argc > 1 && std::strcmp(argv[1], "--empty") == 0;
  QApplication App(argc, argv);
  QWidget Window;
  for (int i = 0; i < 120; ++i) {
    auto* Label = new QLabel(&Window);
    Label->setGeometry(10 + 31 * (i % 10), 10 + 31 * (i / 10), 30, 30);
    if (!Empty) Label->setText(QString::number(i));
  }
  Window.resize(500, 470);
  Window.show();
  return QApplication::exec();
}
