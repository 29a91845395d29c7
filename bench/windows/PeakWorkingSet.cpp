// Starts a Windows program as Explorer would and, once the program shows its
// window and waits for input, says "shown". At the next line (or the end) on
// its input it prints what Windows counts for the program's memory, the peak
// working set and the working set, and ends the program. The caller decides
// when the program has settled: bench/run-windows runs this under Wine and
// watches the program's processor time from outside.
// Usage: tarvenka_peak_working_set PROGRAM.exe
#include <windows.h>
// After windows.h, whose types it uses.
#include <psapi.h>

#include <cstdio>
#include <string>

namespace {

constexpr ULONGLONG TimeoutMs = 60000;

struct Search {
  DWORD Process;
  HWND Found;
};

BOOL CALLBACK Visit(HWND Window, LPARAM Param) {
  auto& Wanted = *reinterpret_cast<Search*>(Param);
  DWORD Owner = 0;
  GetWindowThreadProcessId(Window, &Owner);
  if (Owner != Wanted.Process || !IsWindowVisible(Window)) return TRUE;
  Wanted.Found = Window;
  return FALSE;
}

int Fail(const char* What, const PROCESS_INFORMATION* Started) {
  std::fprintf(stderr, "tarvenka_peak_working_set: %s (error %lu)\n", What, GetLastError());
  if (Started) TerminateProcess(Started->hProcess, 1);
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: tarvenka_peak_working_set PROGRAM.exe\n");
    return 2;
  }
  std::string CommandLine = std::string("\"") + argv[1] + "\"";
  STARTUPINFOA Startup{};
  Startup.cb = sizeof Startup;
  PROCESS_INFORMATION Started{};
  if (!CreateProcessA(argv[1], CommandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &Startup, &Started))
    return Fail("cannot start the program", nullptr);

  const ULONGLONG Deadline = GetTickCount64() + TimeoutMs;
  Search Wanted{Started.dwProcessId, nullptr};
  for (;;) {
    EnumWindows(Visit, LPARAM(&Wanted));
    if (Wanted.Found) break;
    if (WaitForSingleObject(Started.hProcess, 10) == WAIT_OBJECT_0) return Fail("the program ended", nullptr);
    if (GetTickCount64() > Deadline) return Fail("no window within 60 s", &Started);
  }
  if (WaitForInputIdle(Started.hProcess, DWORD(TimeoutMs)) != 0) return Fail("never waits for input", &Started);
  std::printf("shown\n");
  std::fflush(stdout);

  std::getchar();
  PROCESS_MEMORY_COUNTERS Counters{};
  Counters.cb = sizeof Counters;
  if (!GetProcessMemoryInfo(Started.hProcess, &Counters, sizeof Counters)) return Fail("no memory counters", &Started);
  std::printf("peak_working_set %zu\nworking_set %zu\n", Counters.PeakWorkingSetSize, Counters.WorkingSetSize);
  std::fflush(stdout);
  TerminateProcess(Started.hProcess, 0);
  WaitForSingleObject(Started.hProcess, 5000);
  return 0;
}
