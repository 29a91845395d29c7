#pragma once
// Private to the layer: the toolkit side of controls and event delivery.
#include <QColor>
#include <QFont>
#include <QPointer>
#include <QWidget>
#include <functional>

#include "vcl/Graphics.h"

class TWidgetHost {
public:
  explicit TWidgetHost(QWidget* Widget) : FWidget(Widget) {}
  ~TWidgetHost() { delete FWidget.data(); }
  TWidgetHost(const TWidgetHost&) = delete;
  TWidgetHost& operator=(const TWidgetHost&) = delete;

  QWidget* Widget() const { return FWidget.data(); }

private:
  QPointer<QWidget> FWidget;
};

QColor ToQColor(TColor Color);
QFont ToQFont(const TFont& Font);

namespace vcl {
// Runs an event handler. An exception that leaves it is shown in a message
// box, as the platform reports failed calls; nothing propagates into the loop.
void Invoke(const std::function<void()>& Handler);
// Runs Job once no handler is running any more, so that objects a handler may
// still hold (a closed connection) outlive it.
void AtRest(std::function<void()> Job);
}  // namespace vcl
