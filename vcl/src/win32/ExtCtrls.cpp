#include "vcl/ExtCtrls.h"

#include "Host.h"

class TTimerHost {
public:
  UINT_PTR Id = 0;
};

TTimer::TTimer(TComponent* AOwner) : TComponent(AOwner), FHost(std::make_unique<TTimerHost>()) { Restart(); }

TTimer::~TTimer() {
  if (FHost->Id) vcl::win32::RemoveTimer(FHost->Id);
}

void TTimer::Restart() {
  if (FHost->Id) vcl::win32::RemoveTimer(FHost->Id);
  FHost->Id = 0;
  if (FEnabled && FInterval > 0)
    FHost->Id = vcl::win32::AddTimer(FInterval, [this] {
      if (OnTimer) vcl::Invoke([this] { OnTimer(this); });
    });
}
