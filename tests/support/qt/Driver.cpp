// The driver on the Qt backend: events go to the widgets behind the controls.
#include "Driver.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStyle>
#include <QTest>
#include <QThread>
#include <cstdlib>

#include "Host.h"
#include "vcl/Forms.h"

namespace {

QWidget* WidgetOf(const TControl& Control) { return Control.Host().Widget(); }

// The control behind a widget, among Root and the controls it holds.
TControl* ControlOf(QWidget* Widget, TControl& Root) {
  if (WidgetOf(Root) == Widget) return &Root;
  if (auto* Container = dynamic_cast<TWinControl*>(&Root))
    for (TControl* Child : Container->Controls())
      if (TControl* Found = ControlOf(Widget, *Child)) return Found;
  return nullptr;
}

TColor FromQColor(const QColor& Colour) {
  return TColor(Colour.red()) | TColor(Colour.green()) << 8 | TColor(Colour.blue()) << 16;
}

Qt::Key QtKey(TKey Key) {
  switch (Key) {
    case TKey::Escape: return Qt::Key_Escape;
    case TKey::Tab: return Qt::Key_Tab;
    case TKey::BackTab: return Qt::Key_Backtab;
    case TKey::Enter: return Qt::Key_Enter;
    case TKey::Return: return Qt::Key_Return;
    case TKey::Space: return Qt::Key_Space;
  }
  return Qt::Key_unknown;
}

}  // namespace

void PrepareToolkit() { setenv("QT_QPA_PLATFORM", "offscreen", 0); }

void Pump() { QCoreApplication::processEvents(QEventLoop::AllEvents, 10); }

bool WaitUntil(const std::function<bool()>& Condition, std::chrono::milliseconds Timeout) {
  const auto Deadline = std::chrono::steady_clock::now() + Timeout;
  while (!Condition()) {
    if (std::chrono::steady_clock::now() > Deadline) return false;
    Pump();
    QThread::msleep(1);
  }
  return true;
}

void Settle(std::chrono::milliseconds Time) {
  WaitUntil([] { return false; }, Time);
}

void LeaveEventLoop() { QCoreApplication::exit(1); }

bool Click(TControl& Control, TMouseButton Button) {
  return ClickAt(Control, Control.Width() / 2, Control.Height() / 2, Button);
}

bool ClickAt(TControl& Control, int X, int Y, TMouseButton Button) {
  QWidget* Widget = WidgetOf(Control);
  if (!Widget->isEnabled()) return false;
  QTest::mouseClick(Widget, Button == TMouseButton::Left ? Qt::LeftButton : Qt::RightButton, {}, QPoint(X, Y));
  return true;
}

TControl* ControlAt(TForm& Form, int X, int Y) {
  QWidget* Hit = WidgetOf(Form)->childAt(X, Y);
  return Hit ? ControlOf(Hit, Form) : nullptr;
}

bool Activate(TForm& Form) {
  WidgetOf(Form)->activateWindow();
  return QTest::qWaitForWindowActive(WidgetOf(Form));
}

void Focus(TControl& Control) { WidgetOf(Control)->setFocus(); }

TControl* Focused() {
  QWidget* Widget = QApplication::focusWidget();
  TForm* Main = Application.MainForm();
  return Widget && Main ? ControlOf(Widget, *Main) : nullptr;
}

void PressKey(TControl& Control, TKey Key) { QTest::keyClick(WidgetOf(Control), QtKey(Key)); }

void PressKey(TKey Key) {
  QWidget* Window = WidgetOf(*Application.MainForm());
  QTest::keyClick(Window->focusWidget() ? Window->focusWidget() : Window, QtKey(Key));
}

std::string ShownText(const TControl& Control) {
  QWidget* Widget = WidgetOf(Control);
  if (auto* Label = qobject_cast<QLabel*>(Widget)) return Label->text().toStdString();
  if (auto* Button = qobject_cast<QPushButton*>(Widget)) return Button->text().toStdString();
  if (auto* Edit = qobject_cast<QLineEdit*>(Widget)) return Edit->text().toStdString();
  return Widget->windowTitle().toStdString();
}

TShownBounds ShownBounds(const TControl& Control) {
  const QWidget* Widget = WidgetOf(Control);
  return {Widget->x(), Widget->y(), Widget->width(), Widget->height()};
}

TShownBounds TextExtent(const TLabel& Label) {
  const QSize Size = WidgetOf(Label)->sizeHint();
  return {0, 0, Size.width(), Size.height()};
}

bool ShownWhole(const TControl& Edit) {
  const auto* Line = qobject_cast<const QLineEdit*>(WidgetOf(Edit));
  // The frame's width and the line edit's own fixed margin of 2 px a side.
  const int Frame = Line->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, Line);
  const QMargins Margins = Line->textMargins();
  const int Room = Line->width() - 2 * Frame - 4 - Margins.left() - Margins.right();
  return QFontMetrics(Line->font()).horizontalAdvance(Line->text()) <= Room;
}

bool ShownVisible(const TControl& Control) { return WidgetOf(Control)->isVisible(); }

bool ShownInside(const TControl& Control, const TControl& Parent) {
  return WidgetOf(Control)->parentWidget() == WidgetOf(Parent);
}

int ShownFontHeight(const TControl& Control) { return WidgetOf(Control)->font().pixelSize(); }

TTextLayout ShownLayout(const TLabel& Label) {
  const Qt::Alignment Alignment = static_cast<QLabel*>(WidgetOf(Label))->alignment();
  if (Alignment & Qt::AlignBottom) return tlBottom;
  if (Alignment & Qt::AlignVCenter) return tlCenter;
  return tlTop;
}

TColor ShownColour(TControl& Control, int X, int Y) {
  const QImage Pixel = WidgetOf(Control)->grab(QRect(X, Y, 1, 1)).toImage();
  return FromQColor(Pixel.pixelColor(0, 0));
}

TColor PaintedColour(TColor Color) { return FromQColor(ToQColor(Color)); }

std::optional<TShownBox> OpenMessageBox() {
  auto* Box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
  if (!Box) return std::nullopt;
  return TShownBox{Box->windowTitle().toStdString(), Box->text().toStdString(), int(Box->buttons().size()),
                   Box->isModal()};
}

bool PressMessageBoxOk() {
  auto* Box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
  if (!Box) return false;
  QTest::mouseClick(Box->button(QMessageBox::Ok), Qt::LeftButton);
  return true;
}
