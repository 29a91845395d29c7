#include "ChildProcess.h"

#include "Host.h"

struct TChildProcess::TState {
  PROCESS_INFORMATION Process{};
  HANDLE Out = nullptr;
  HANDLE Err = nullptr;
};

namespace {

// Output is read as text: the line ends that the program's runtime writes
// (CR LF) come as LF, as on other systems.
void TakeIn(HANDLE Pipe, std::string& Into) {
  char Buffer[4096];
  DWORD Waiting = 0;
  while (Pipe && PeekNamedPipe(Pipe, nullptr, 0, nullptr, &Waiting, nullptr) && Waiting > 0) {
    DWORD Got = 0;
    if (!ReadFile(Pipe, Buffer, sizeof Buffer, &Got, nullptr) || Got == 0) break;
    Into.append(Buffer, Got);
  }
  for (std::size_t At; (At = Into.find("\r\n")) != std::string::npos;) Into.erase(At, 1);
}

// A pipe whose writing end the program inherits.
bool MakePipe(HANDLE& Read, HANDLE& Write) {
  SECURITY_ATTRIBUTES Inherited{sizeof Inherited, nullptr, TRUE};
  return CreatePipe(&Read, &Write, &Inherited, 0) && SetHandleInformation(Read, HANDLE_FLAG_INHERIT, 0);
}

// The command line as the program's runtime splits it again.
std::wstring CommandLine(const std::string& Program, const std::vector<std::string>& Arguments) {
  std::wstring Line = L"\"" + Widen(Program) + L"\"";
  for (const std::string& Argument : Arguments) Line += L" \"" + Widen(Argument) + L"\"";
  return Line;
}

}  // namespace

TChildProcess::TChildProcess() : F(std::make_unique<TState>()) {}

TChildProcess::~TChildProcess() {
  Kill();
  for (HANDLE Handle : {F->Out, F->Err, F->Process.hProcess, F->Process.hThread})
    if (Handle) CloseHandle(Handle);
}

bool TChildProcess::Start(const std::string& Program, const std::vector<std::string>& Arguments) {
  HANDLE OutWrite = nullptr;
  HANDLE ErrWrite = nullptr;
  if (!MakePipe(F->Out, OutWrite) || !MakePipe(F->Err, ErrWrite)) return false;
  STARTUPINFOW Startup{};
  Startup.cb = sizeof Startup;
  Startup.dwFlags = STARTF_USESTDHANDLES;
  Startup.hStdOutput = OutWrite;
  Startup.hStdError = ErrWrite;
  std::wstring Line = CommandLine(Program, Arguments);
  const bool Started = CreateProcessW(nullptr, Line.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr, nullptr,
                                      &Startup, &F->Process);
  CloseHandle(OutWrite);
  CloseHandle(ErrWrite);
  FEnded = !Started;
  return Started;
}

void TChildProcess::Collect() {
  TakeIn(F->Out, FOut);
  TakeIn(F->Err, FErr);
  if (FEnded || WaitForSingleObject(F->Process.hProcess, 0) != WAIT_OBJECT_0) return;
  FEnded = true;
  DWORD Code = 0;
  GetExitCodeProcess(F->Process.hProcess, &Code);
  FStatus = int(Code);
  TakeIn(F->Out, FOut);
  TakeIn(F->Err, FErr);
}

void TChildProcess::Kill() {
  if (FEnded) return;
  TerminateProcess(F->Process.hProcess, 1);
  WaitForSingleObject(F->Process.hProcess, INFINITE);
  FEnded = true;
}
