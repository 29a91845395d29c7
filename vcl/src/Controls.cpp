#include "vcl/Controls.h"

#include <QApplication>
#include <QPalette>
#include <algorithm>

#include "Host.h"

QColor ToQColor(TColor Color) {
  if (Color == clBtnFace) return QApplication::palette().color(QPalette::Button);
  if (Color == clWindowText) return QApplication::palette().color(QPalette::WindowText);
  return {int(Color & 0xFF), int((Color >> 8) & 0xFF), int((Color >> 16) & 0xFF)};
}

TControl::TControl(TComponent* AOwner, std::unique_ptr<TWidgetHost> AHost)
    : TComponent(AOwner), FHost(std::move(AHost)) {}

TControl::~TControl() {
  if (FParent) std::erase(FParent->FControls, this);
}

int TControl::Left() const { return FHost->Widget()->x(); }
int TControl::Top() const { return FHost->Widget()->y(); }
int TControl::Width() const { return FHost->Widget()->width(); }
int TControl::Height() const { return FHost->Widget()->height(); }
void TControl::SetLeft(int Value) { SetBounds(Value, Top(), Width(), Height()); }
void TControl::SetTop(int Value) { SetBounds(Left(), Value, Width(), Height()); }
void TControl::SetWidth(int Value) { SetBounds(Left(), Top(), Value, Height()); }
void TControl::SetHeight(int Value) { SetBounds(Left(), Top(), Width(), Value); }

void TControl::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  FHost->Widget()->setGeometry(ALeft, ATop, AWidth, AHeight);
  if (FParent) FParent->ChildBoundsChanged();
}

void TControl::SetParent(TWinControl* Value) {
  if (FParent) std::erase(FParent->FControls, this);
  FParent = Value;
  if (!FParent) {
    FHost->Widget()->setParent(nullptr);
    return;
  }
  FParent->FControls.push_back(this);
  const QRect Geometry = FHost->Widget()->geometry();
  FHost->Widget()->setParent(FParent->Host().Widget());
  FHost->Widget()->setGeometry(Geometry);
  FHost->Widget()->setVisible(true);
  FParent->ChildBoundsChanged();
}

bool TControl::Enabled() const { return FHost->Widget()->isEnabled(); }
void TControl::SetEnabled(bool Value) { FHost->Widget()->setEnabled(Value); }

void TControl::SetColor(TColor Value) {
  FColor = Value;
  QWidget* Widget = FHost->Widget();
  QPalette Palette = Widget->palette();
  Palette.setColor(QPalette::Window, ToQColor(Value));
  Widget->setPalette(Palette);
  Widget->setAutoFillBackground(true);
}

void TControl::SetFont(const TFont& Value) {
  FFont = Value;
  QFont Font(QString::fromStdString(Value.Name));
  Font.setPixelSize(Value.Height);
  Font.setStyleHint(QFont::SansSerif);
  Font.setFixedPitch(Value.Pitch == fpFixed);
  QWidget* Widget = FHost->Widget();
  Widget->setFont(Font);
  QPalette Palette = Widget->palette();
  Palette.setColor(QPalette::WindowText, ToQColor(Value.Color));
  Widget->setPalette(Palette);
  FontChanged();
}

void TControl::SetName(const std::string& Value) {
  TComponent::SetName(Value);
  FHost->Widget()->setObjectName(QString::fromStdString(Value));
}

void TControl::Repaint() { FHost->Widget()->repaint(); }

void TControl::Click() {
  if (OnClick) vcl::Invoke([this] { OnClick(this); });
}

TWinControl::~TWinControl() {
  // Children go first, while this control can still answer them.
  DestroyComponents();
}

void TWinControl::SetTabOrder(int Value) { FTabOrder = Value; }
