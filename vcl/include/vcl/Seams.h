#pragma once
// The one seam of the layer for tests: stand-ins for the message box and the
// thread wait. Without them set, the program behaves as shipped.
#include <functional>
#include <string>

struct TSeams {
  std::function<void(const std::string& Text)> ShowMessage;
  std::function<void(unsigned Milliseconds)> Sleep;
  // For a harness that plays many games in one process: called in place of
  // Application.Terminate, which then neither ends the loop nor counts as ended.
  std::function<void()> Terminate;
};

void SetSeams(TSeams Seams);
