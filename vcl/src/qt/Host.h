#pragma once
// Private to the layer: the toolkit side of controls and event delivery.
#include <QColor>
#include <QFont>
#include <QPointer>
#include <QWidget>
#include <functional>

#include "Invoke.h"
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
