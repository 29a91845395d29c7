#include "ChildProcess.h"

#include <thread>

std::string TChildProcess::WaitFirstLine(std::chrono::milliseconds Timeout) {
  const auto Deadline = std::chrono::steady_clock::now() + Timeout;
  for (Collect(); FOut.find('\n') == std::string::npos; Collect()) {
    if (std::chrono::steady_clock::now() > Deadline) return {};
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return FOut.substr(0, FOut.find('\n'));
}

bool TChildProcess::WaitFinished(std::chrono::milliseconds Timeout) {
  const auto Deadline = std::chrono::steady_clock::now() + Timeout;
  for (Collect(); !FEnded; Collect()) {
    if (std::chrono::steady_clock::now() > Deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

int TChildProcess::ExitCode() const { return FStatus; }

const std::string& TChildProcess::Out() {
  Collect();
  return FOut;
}

const std::string& TChildProcess::Err() {
  Collect();
  return FErr;
}
