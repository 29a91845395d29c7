// The paint log on the Qt backend: an event filter sees each paint event.
#include <QEvent>
#include <QLabel>

#include "Driver.h"
#include "Host.h"

struct TPaintLog::TState : QObject {
  QLabel* Label = nullptr;
  std::vector<std::string> Texts;

  bool eventFilter(QObject*, QEvent* Event) override {
    if (Event->type() == QEvent::Paint) Texts.push_back(Label->text().toStdString());
    return false;
  }
};

TPaintLog::TPaintLog(TLabel& Label) : F(std::make_unique<TState>()) {
  F->Label = qobject_cast<QLabel*>(Label.Host().Widget());
  F->Label->installEventFilter(F.get());
}

// A filter that is destroyed leaves the widget's list by itself.
TPaintLog::~TPaintLog() = default;

const std::vector<std::string>& TPaintLog::Texts() const { return F->Texts; }
