// A companion on Windows: a process of its own, watched through its handle.
#include "vcl/Companion.h"

#include "Host.h"

struct TCompanion::TState {
  HANDLE Process = nullptr;
};

TCompanion::TCompanion() : F(std::make_unique<TState>()) {}

// Closing the handle leaves the process running.
TCompanion::~TCompanion() {
  if (F->Process) CloseHandle(F->Process);
}

bool TCompanion::Start(const std::string& Program) {
  // The command line quotes the program, which may sit in Program Files.
  std::wstring Line = L"\"" + Widen(Program) + L"\"";
  STARTUPINFOW Startup{};
  Startup.cb = sizeof Startup;
  PROCESS_INFORMATION Started{};
  if (!CreateProcessW(nullptr, Line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &Startup, &Started))
    return false;
  CloseHandle(Started.hThread);
  F->Process = Started.hProcess;
  return true;
}

bool TCompanion::Running() { return F->Process && WaitForSingleObject(F->Process, 0) == WAIT_TIMEOUT; }
