#include "ChildProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

struct TChildProcess::TState {
  pid_t Pid = -1;
  int Out = -1;
  int Err = -1;
};

namespace {

void TakeIn(int Pipe, std::string& Into) {
  char Buffer[4096];
  for (ssize_t Got; (Got = read(Pipe, Buffer, sizeof Buffer)) > 0;) Into.append(Buffer, std::size_t(Got));
}

}  // namespace

TChildProcess::TChildProcess() : F(std::make_unique<TState>()) {}

TChildProcess::~TChildProcess() {
  Kill();
  if (F->Out >= 0) close(F->Out);
  if (F->Err >= 0) close(F->Err);
}

bool TChildProcess::Start(const std::string& Program, const std::vector<std::string>& Arguments) {
  int Out[2];
  int Err[2];
  if (pipe2(Out, O_CLOEXEC) != 0 || pipe2(Err, O_CLOEXEC) != 0) return false;
  posix_spawn_file_actions_t Actions;
  posix_spawn_file_actions_init(&Actions);
  posix_spawn_file_actions_adddup2(&Actions, Out[1], 1);
  posix_spawn_file_actions_adddup2(&Actions, Err[1], 2);
  std::vector<char*> Argv{const_cast<char*>(Program.c_str())};
  for (const std::string& Argument : Arguments) Argv.push_back(const_cast<char*>(Argument.c_str()));
  Argv.push_back(nullptr);
  const bool Started = posix_spawn(&F->Pid, Program.c_str(), &Actions, nullptr, Argv.data(), environ) == 0;
  posix_spawn_file_actions_destroy(&Actions);
  close(Out[1]);
  close(Err[1]);
  F->Out = Out[0];
  F->Err = Err[0];
  fcntl(F->Out, F_SETFL, O_NONBLOCK);
  fcntl(F->Err, F_SETFL, O_NONBLOCK);
  if (!Started) F->Pid = -1;
  FEnded = !Started;
  return Started;
}

void TChildProcess::Collect() {
  TakeIn(F->Out, FOut);
  TakeIn(F->Err, FErr);
  int Status = 0;
  if (FEnded || waitpid(F->Pid, &Status, WNOHANG) != F->Pid) return;
  FEnded = true;
  FStatus = WIFEXITED(Status) ? WEXITSTATUS(Status) : -1;
  // What it wrote just before it ended.
  TakeIn(F->Out, FOut);
  TakeIn(F->Err, FErr);
}

void TChildProcess::Kill() {
  if (FEnded) return;
  kill(F->Pid, SIGKILL);
  int Status = 0;
  waitpid(F->Pid, &Status, 0);
  FEnded = true;
}
