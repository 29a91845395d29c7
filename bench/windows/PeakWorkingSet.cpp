// Starts a Windows program as Explorer would, waits until its window is shown
// and the program has gone idle, and prints what Windows counts for it: the
// peak working set, the working set and the processor time it took. Then it
// waits for a line (or the end) on its input before ending the program, so
// that the caller can look at the running process too. bench/run-windows
// runs it under Wine.
// Usage: tarvenka_peak_working_set PROGRAM.exe
#include <windows.h>
// After windows.h, whose types it uses.
#include <psapi.h>

#include <cstdio>
#include <string>

namespace {

constexpr ULONGLONG TimeoutMs = 60000;
// The program counts as idle once it has used no processor time for this long.
constexpr ULONGLONG QuietMs = 300;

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

ULONGLONG CpuTime100ns(HANDLE Process) {
  FILETIME Created, Ended, Kernel, User;
  if (!GetProcessTimes(Process, &Created, &Ended, &Kernel, &User)) return 0;
  const auto Value = [](FILETIME Time) { return (ULONGLONG(Time.dwHighDateTime) << 32) | Time.dwLowDateTime; };
  return Value(Kernel) + Value(User);
}

int Fail(const char* What, PROCESS_INFORMATION* Started) {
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
  // Its message loop waits for input, and its processor time stands still.
  if (WaitForInputIdle(Started.hProcess, DWORD(TimeoutMs)) != 0) return Fail("never idle", &Started);
  ULONGLONG Cpu = CpuTime100ns(Started.hProcess);
  ULONGLONG Changed = GetTickCount64();
  while (GetTickCount64() - Changed < QuietMs) {
    if (GetTickCount64() > Deadline) return Fail("still busy after 60 s", &Started);
    Sleep(10);
    const ULONGLONG Now = CpuTime100ns(Started.hProcess);
    if (Now == Cpu) continue;
    Cpu = Now;
    Changed = GetTickCount64();
  }

  PROCESS_MEMORY_COUNTERS Counters{};
  Counters.cb = sizeof Counters;
  if (!GetProcessMemoryInfo(Started.hProcess, &Counters, sizeof Counters)) return Fail("no memory counters", &Started);
  std::printf("peak_working_set %zu\nworking_set %zu\ncpu_ms %.1f\n", Counters.PeakWorkingSetSize,
              Counters.WorkingSetSize, double(Cpu) / 1e4);
  std::fflush(stdout);

  std::getchar();
  TerminateProcess(Started.hProcess, 0);
  WaitForSingleObject(Started.hProcess, 5000);
  return 0;
}
