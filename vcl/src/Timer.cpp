#include "vcl/ExtCtrls.h"

void TTimer::SetInterval(unsigned Value) {
  FInterval = Value;
  Restart();
}

void TTimer::SetEnabled(bool Value) {
  FEnabled = Value;
  Restart();
}
