#include "vcl/ExtCtrls.h"

#include <QTimer>

#include "Host.h"

class TTimerHost {
public:
  QTimer Timer;
};

TTimer::TTimer(TComponent* AOwner) : TComponent(AOwner), FHost(std::make_unique<TTimerHost>()) {
  QObject::connect(&FHost->Timer, &QTimer::timeout, [this] {
    if (OnTimer) vcl::Invoke([this] { OnTimer(this); });
  });
  Restart();
}

TTimer::~TTimer() = default;

void TTimer::Restart() {
  FHost->Timer.stop();
  if (FEnabled && FInterval > 0) FHost->Timer.start(int(FInterval));
}
