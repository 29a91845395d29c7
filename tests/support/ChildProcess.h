#pragma once
// Another program started by a test, with its output caught, as a person
// would start it from a terminal.
#include <chrono>
#include <memory>
#include <string>
#include <vector>

class TChildProcess {
public:
  TChildProcess();
  // A program still running then is killed.
  ~TChildProcess();
  TChildProcess(const TChildProcess&) = delete;
  TChildProcess& operator=(const TChildProcess&) = delete;

  bool Start(const std::string& Program, const std::vector<std::string>& Arguments);
  // Waits for the first whole line of the standard output and returns it
  // without its end; empty when none came in time.
  std::string WaitFirstLine(std::chrono::milliseconds Timeout);
  bool WaitFinished(std::chrono::milliseconds Timeout);
  // The exit code of a program that ended by itself; -1 otherwise.
  int ExitCode() const;
  // Everything written so far.
  const std::string& Out();
  const std::string& Err();
  void Kill();

private:
  struct TState;
  // Takes in what the program wrote since the last look.
  void Collect();

  std::unique_ptr<TState> F;
  std::string FOut;
  std::string FErr;
  int FStatus = -1;
  bool FEnded = false;
};
