// The program's emblem: compiled in, drawn at the usual icon sizes, and the
// icon of the main window.
#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QWidget>

#include "GameFixture.h"
#include "vcl/Forms.h"

namespace {

class WindowIcon : public GameFixture {
protected:
  // The icon of the main window as the window system would get it.
  static QIcon MainWindowIcon() {
    for (QWidget* Widget : QApplication::topLevelWidgets())
      if (Widget->windowTitle() == QString::fromStdString(Application.MainForm()->Caption()))
        return Widget->windowIcon();
    return {};
  }
};

// The window system is offered the small sizes; any size asked for is drawn.
TEST_F(WindowIcon, OffersTheSmallSizesAndDrawsAnySizeAskedFor) {
  const QIcon Icon = QApplication::windowIcon();
  ASSERT_FALSE(Icon.isNull());
  const QList<QSize> Sizes = Icon.availableSizes();
  for (int Size : {16, 32, 48}) EXPECT_TRUE(Sizes.contains(QSize(Size, Size))) << Size;
  for (int Size : {16, 24, 256}) {
    const QImage Image = Icon.pixmap(QSize(Size, Size)).toImage();
    ASSERT_EQ(Image.size(), QSize(Size, Size));
    EXPECT_EQ(Image.pixelColor(Size / 2, Size / 5).alpha(), 255) << "the emblem is drawn at " << Size;
  }
}

struct Spot {
  const char* What;
  int X, Y;
  QRgb Colour;  // alpha included
};

// Spots of the 64-pixel drawing, whose units are the emblem's own.
TEST_F(WindowIcon, MainWindowShowsTheBoardEmblem) {
  const QIcon Icon = MainWindowIcon();
  ASSERT_FALSE(Icon.isNull()) << "the main window has no icon";
  const QImage Image = Icon.pixmap(QSize(64, 64)).toImage().convertToFormat(QImage::Format_ARGB32);
  ASSERT_EQ(Image.size(), QSize(64, 64));
  const Spot Spots[] = {
      {"olive cell", 12, 12, qRgba(0x80, 0x80, 0x00, 0xff)},
      {"olive cell beside the lake", 51, 51, qRgba(0x80, 0x80, 0x00, 0xff)},
      {"maroon lake", 19, 45, qRgba(0x80, 0x00, 0x00, 0xff)},
      {"frame", 3, 32, qRgba(0x33, 0x33, 0x0f, 0xff)},
      {"flag cloth", 45, 16, qRgba(0xf2, 0xef, 0xe2, 0xff)},
      {"outside the rounded corner", 0, 0, qRgba(0, 0, 0, 0)},
  };
  for (const Spot& S : Spots) {
    const QRgb Seen = Image.pixel(S.X, S.Y);
    // Transparent pixels carry no colour worth comparing.
    const QRgb Compared = qAlpha(Seen) == 0 ? qRgba(0, 0, 0, 0) : Seen;
    EXPECT_EQ(Compared, S.Colour) << S.What << " at " << S.X << "," << S.Y << " is #" << std::hex << Seen;
  }
}

}  // namespace
