// A companion on a POSIX system: spawned apart from the toolkit, whose own
// process class would end the program with the object.
#include "vcl/Companion.h"

#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

struct TCompanion::TState {
  pid_t Pid = -1;
  bool Ended = true;
};

TCompanion::TCompanion() : F(std::make_unique<TState>()) {}

TCompanion::~TCompanion() = default;

bool TCompanion::Start(const std::string& Program) {
  char* Argv[] = {const_cast<char*>(Program.c_str()), nullptr};
  F->Ended = posix_spawnp(&F->Pid, Program.c_str(), nullptr, nullptr, Argv, environ) != 0;
  return !F->Ended;
}

bool TCompanion::Running() {
  int Status = 0;
  if (!F->Ended && waitpid(F->Pid, &Status, WNOHANG) == F->Pid) F->Ended = true;
  return !F->Ended;
}
