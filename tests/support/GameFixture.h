#pragma once
// A fresh program per test process: the real application and main window,
// headless, with the message box and the thread wait recorded instead of shown.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Driver.h"
#include "Peers.h"

class GameFixture : public ::testing::Test {
protected:
  void SetUp() override;
  void TearDown() override;

  // Texts of the message boxes shown so far, in order.
  std::vector<std::string> Messages;
  std::vector<unsigned> Sleeps;
  // Runs while a message box would be open, with its text.
  std::function<void(const std::string&)> WhileMessageShown;
};
