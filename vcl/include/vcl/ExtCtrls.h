#pragma once
#include <memory>

#include "vcl/Classes.h"

class TTimerHost;

// Calls OnTimer on the user-interface thread every Interval milliseconds while
// it is enabled; an interval of 0 stops it.
class TTimer : public TComponent {
public:
  explicit TTimer(TComponent* AOwner);
  ~TTimer() override;

  unsigned Interval() const { return FInterval; }
  void SetInterval(unsigned Value);
  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool Value);

  TNotifyEvent OnTimer;

private:
  void Restart();

  std::unique_ptr<TTimerHost> FHost;
  unsigned FInterval = 1000;
  bool FEnabled = true;
};
