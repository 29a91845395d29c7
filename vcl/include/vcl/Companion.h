#pragma once
// Another program that this one starts and keeps an eye on: the computer
// opponent opens the game's window for a player and goes when it is closed.
#include <memory>
#include <string>

class TCompanion {
public:
  TCompanion();
  // The program started goes on running.
  ~TCompanion();
  TCompanion(const TCompanion&) = delete;
  TCompanion& operator=(const TCompanion&) = delete;

  // Starts Program with no arguments, looked up on the search path when it
  // names no folder; false when it cannot be started.
  bool Start(const std::string& Program);
  bool Running();

private:
  struct TState;
  std::unique_ptr<TState> F;
};
