#include "vcl/Forms.h"

#include <QApplication>
#include <QFont>
#include <QIcon>
#include <QIconEngine>
#include <QKeyEvent>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>
#include <algorithm>
#include <memory>
#include <utility>

#include "Host.h"
#include "Seams.h"
#include "vcl/StdCtrls.h"

namespace {

class TFormWidget : public QWidget {
public:
  std::function<void()> EscapePressed;

protected:
  void keyPressEvent(QKeyEvent* Event) override {
    if (Event->key() == Qt::Key_Escape && Event->modifiers() == Qt::NoModifier && EscapePressed) {
      EscapePressed();
      return;
    }
    QWidget::keyPressEvent(Event);
  }
};

// Declared before Application so that it is destroyed after the forms.
QApplication* QtApplication = nullptr;
int ArgumentCount = 1;
// The name the system runs the program by, as the desktop entry knows it.
char ProgramName[] = "tarvenka";
char* Arguments[] = {ProgramName, nullptr};

// The emblem the desktop entry shows, drawn only when a size is asked for:
// the window system takes a few small ones when the window is shown, and the
// desktop entry's own file serves the large ones.
class TEmblemEngine : public QIconEngine {
public:
  void paint(QPainter* Painter, const QRect& Rect, QIcon::Mode, QIcon::State) override {
    QSvgRenderer(QStringLiteral(":/icons/tarvenka.svg")).render(Painter, Rect);
  }
  QPixmap pixmap(const QSize& Size, QIcon::Mode Mode, QIcon::State State) override {
    QPixmap Pixmap(Size);
    Pixmap.fill(Qt::transparent);
    QPainter Painter(&Pixmap);
    paint(&Painter, Pixmap.rect(), Mode, State);
    return Pixmap;
  }
  QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override { return {{16, 16}, {32, 32}, {48, 48}}; }
  QIconEngine* clone() const override { return new TEmblemEngine; }
  QString key() const override { return QStringLiteral("tarvenka-emblem"); }
};

}  // namespace

// Never destroyed: the toolkit's own statics may be gone before any exit
// handler runs, so the forms are torn down when Run ends and not later.
TApplication& Application = *new TApplication;

TForm::TForm(TComponent* AOwner) : TWinControl(AOwner, std::make_unique<TWidgetHost>(new TFormWidget)) {
  static_cast<TFormWidget*>(Host().Widget())->EscapePressed = [this] { CancelPressed(); };
}

std::string TForm::Caption() const { return Host().Widget()->windowTitle().toStdString(); }

void TForm::SetCaption(const std::string& Value) { Host().Widget()->setWindowTitle(QString::fromStdString(Value)); }

int TForm::ClientWidth() const { return Host().Widget()->width(); }
int TForm::ClientHeight() const { return Host().Widget()->height(); }

void TForm::SetAutoSize(bool Value) {
  FAutoSize = Value;
  ChildBoundsChanged();
}

void TForm::ChildBoundsChanged() {
  if (!FAutoSize) return;
  int Right = 0;
  int Bottom = 0;
  for (const TControl* Control : Controls()) {
    Right = std::max(Right, Control->Left() + Control->Width());
    Bottom = std::max(Bottom, Control->Top() + Control->Height());
  }
  Host().Widget()->setFixedSize(Right, Bottom);
}

void TForm::Show() {
  ApplyTabOrder();
  Host().Widget()->show();
}

void TForm::ApplyTabOrder() {
  std::vector<TWinControl*> Ordered;
  for (TControl* Control : Controls()) {
    auto* WinControl = dynamic_cast<TWinControl*>(Control);
    if (WinControl && WinControl->TabOrder() >= 0) Ordered.push_back(WinControl);
  }
  std::ranges::sort(Ordered, {}, &TWinControl::TabOrder);
  for (std::size_t i = 1; i < Ordered.size(); ++i)
    QWidget::setTabOrder(Ordered[i - 1]->Host().Widget(), Ordered[i]->Host().Widget());
  if (!Ordered.empty()) Ordered.front()->Host().Widget()->setFocus();
}

TApplication::TApplication() : TComponent(nullptr) {}

TApplication::~TApplication() = default;

void TApplication::Finalize() {
  DestroyComponents();
  FMainForm = nullptr;
  delete std::exchange(QtApplication, nullptr);
}

void TApplication::Initialize() {
  if (QtApplication) return;
  QtApplication = new QApplication(ArgumentCount, Arguments);
  QApplication::setDesktopFileName(QStringLiteral("tarvenka"));
  QApplication::setWindowIcon(QIcon(new TEmblemEngine));
  // Close metric relatives of the classic dialog font come first.
  QFont::insertSubstitutions("MS Sans Serif", {"Liberation Sans", "Arial", "DejaVu Sans"});
  // A control measures its text before it is put on a form; in the layer's
  // default font, which the forms use too, that loads no font of its own.
  QApplication::setFont(ToQFont(TFont{}));
}

void TApplication::FormCreated(TForm* Form) {
  if (!FMainForm) {
    FMainForm = Form;
    // The program is called what its main window is called at first: the
    // title of its message boxes and the class its windows are known by.
    QApplication::setApplicationName(QString::fromStdString(Form->Caption()));
  }
  Form->DoCreate();
}

void TApplication::Run() {
  if (FTerminated || !FMainForm) return;
  FMainForm->Show();
  QApplication::exec();
  Finalize();
}

void TApplication::Terminate() {
  if (CurrentSeams().Terminate) {
    CurrentSeams().Terminate();
    return;
  }
  FTerminated = true;
  QCoreApplication::exit(0);
}
