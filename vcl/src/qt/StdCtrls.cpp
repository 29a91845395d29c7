#include "vcl/StdCtrls.h"

#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <utility>

#include "Host.h"

namespace {

// A label that reports a press and release of the left button inside it.
// It paints its own background: a board cell changes colour with every
// selection, and a palette change costs microseconds where this costs a store.
class TClickableLabel : public QLabel {
public:
  std::function<void()> Clicked;

  void SetBackground(const QColor& Colour) {
    if (Colour == FBackground) return;
    FBackground = Colour;
    update();
  }

protected:
  void paintEvent(QPaintEvent* Event) override {
    QPainter(this).fillRect(rect(), FBackground);
    QLabel::paintEvent(Event);
  }
  void mousePressEvent(QMouseEvent* Event) override { FPressed = Event->button() == Qt::LeftButton; }
  void mouseReleaseEvent(QMouseEvent* Event) override {
    const bool WasPressed = std::exchange(FPressed, false);
    if (WasPressed && Event->button() == Qt::LeftButton && rect().contains(Event->position().toPoint()) && Clicked)
      Clicked();
  }

private:
  bool FPressed = false;
  QColor FBackground;
};

TClickableLabel* MakeLabelWidget() {
  auto* Label = new TClickableLabel;
  Label->setTextFormat(Qt::PlainText);
  Label->setAttribute(Qt::WA_OpaquePaintEvent);
  return Label;
}

}  // namespace

TLabel::TLabel(TComponent* AOwner) : TControl(AOwner, std::make_unique<TWidgetHost>(MakeLabelWidget())) {
  static_cast<TClickableLabel*>(Host().Widget())->Clicked = [this] { Click(); };
  SetColor(clBtnFace);
  ApplyTextPosition();
  FitToText();
}

void TLabel::SetCaption(const std::string& Value) {
  if (Value == FCaption) return;
  FCaption = Value;
  static_cast<QLabel*>(Host().Widget())->setText(QString::fromUtf8(Value.data(), qsizetype(Value.size())));
  FitToText();
}

void TLabel::ColorChanged() { static_cast<TClickableLabel*>(Host().Widget())->SetBackground(ToQColor(Color())); }

void TLabel::ApplyTextPosition() {
  static constexpr Qt::Alignment Horizontal[] = {Qt::AlignLeft, Qt::AlignRight, Qt::AlignHCenter};
  static constexpr Qt::Alignment Vertical[] = {Qt::AlignTop, Qt::AlignVCenter, Qt::AlignBottom};
  static_cast<QLabel*>(Host().Widget())->setAlignment(Horizontal[FAlignment] | Vertical[FLayout]);
}

void TLabel::FitToText() {
  if (!FAutoSize) return;
  const QSize Size = Host().Widget()->sizeHint();
  if (Size != Host().Widget()->size()) SetBounds(Left(), Top(), Size.width(), Size.height());
}

TButton::TButton(TComponent* AOwner) : TWinControl(AOwner, std::make_unique<TWidgetHost>(new QPushButton)) {
  auto* Button = static_cast<QPushButton*>(Host().Widget());
  Button->setAutoDefault(false);
  QObject::connect(Button, &QPushButton::clicked, Button, [this] { Click(); });
}

std::string TButton::Caption() const { return static_cast<QPushButton*>(Host().Widget())->text().toStdString(); }

void TButton::SetCaption(const std::string& Value) {
  static_cast<QPushButton*>(Host().Widget())->setText(QString::fromStdString(Value));
}

TEdit::TEdit(TComponent* AOwner) : TWinControl(AOwner, std::make_unique<TWidgetHost>(new QLineEdit)) {}

std::string TEdit::Text() const { return static_cast<QLineEdit*>(Host().Widget())->text().toStdString(); }

void TEdit::SetText(const std::string& Value) {
  static_cast<QLineEdit*>(Host().Widget())->setText(QString::fromStdString(Value));
}
