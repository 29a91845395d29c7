#pragma once
// The one seam of the layer for tests: stand-ins for the message box and the
// thread wait. Without them set, the program behaves as shipped.
#include <functional>
#include <string>

struct TSeams {
  std::function<void(const std::string& Text)> ShowMessage;
  std::function<void(unsigned Milliseconds)> Sleep;
};

void SetSeams(TSeams Seams);
