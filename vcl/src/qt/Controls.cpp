#include "vcl/Controls.h"

#include <QApplication>
#include <QFontDatabase>
#include <QPalette>
#include <algorithm>
#include <map>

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
  QWidget* Widget = FHost->Widget();
  if (Widget->isWindow()) {
    // A window's place is that of its outer frame, title bar included.
    Widget->move(ALeft, ATop);
    Widget->resize(AWidth, AHeight);
  } else {
    Widget->setGeometry(ALeft, ATop, AWidth, AHeight);
  }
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
void TControl::SetEnabled(bool Value) {
  QWidget* Widget = FHost->Widget();
  // As on the platform, a control disabled while it has the keyboard hands it
  // to its form rather than to the next control: an edit field that took it
  // unasked would blink its caret for the rest of the game.
  if (!Value && Widget->window()->focusWidget() == Widget) Widget->window()->setFocus();
  Widget->setEnabled(Value);
}

void TControl::SetColor(TColor Value) {
  FColor = Value;
  ColorChanged();
}

void TControl::ColorChanged() {
  QWidget* Widget = FHost->Widget();
  QPalette Palette = Widget->palette();
  Palette.setColor(QPalette::Window, ToQColor(FColor));
  Widget->setPalette(Palette);
  Widget->setAutoFillBackground(true);
}

namespace {

// The first installed family among a font name and its substitutes. Given a
// name that no installed font carries, the toolkit searches the font
// configuration for fallbacks again for every size and pitch asked for.
QString InstalledFamily(const std::string& Name) {
  static std::map<std::string, QString> Known;
  if (const auto Found = Known.find(Name); Found != Known.end()) return Found->second;
  const QString Asked = QString::fromStdString(Name);
  QString Family = Asked;
  for (const QString& Candidate : QStringList{Asked} + QFont::substitutes(Asked))
    if (QFontDatabase::hasFamily(Candidate)) {
      Family = Candidate;
      break;
    }
  return Known.emplace(Name, Family).first->second;
}

}  // namespace

QFont ToQFont(const TFont& Value) {
  QFont Font(InstalledFamily(Value.Name));
  Font.setPixelSize(Value.Height);
  Font.setStyleHint(QFont::SansSerif);
  Font.setFixedPitch(Value.Pitch == fpFixed);
  return Font;
}

void TControl::SetFont(const TFont& Value) {
  FFont = Value;
  QWidget* Widget = FHost->Widget();
  Widget->setFont(ToQFont(Value));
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
