#include "ThisProcess.h"

// clang-format off
#include <windows.h>
#include <psapi.h>
// clang-format on

namespace {

PROCESS_MEMORY_COUNTERS Counters() {
  PROCESS_MEMORY_COUNTERS Counters{};
  Counters.cb = sizeof Counters;
  GetProcessMemoryInfo(GetCurrentProcess(), &Counters, sizeof Counters);
  return Counters;
}

}  // namespace

long ResidentKb() { return long(Counters().WorkingSetSize / 1024); }
long PeakResidentKb() { return long(Counters().PeakWorkingSetSize / 1024); }

int OpenHandles() {
  DWORD Count = 0;
  GetProcessHandleCount(GetCurrentProcess(), &Count);
  return int(Count);
}
