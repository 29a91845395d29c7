#include "ThisProcess.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// A field of /proc/self/status, in kB.
long StatusKb(const std::string& Key) {
  std::ifstream Status("/proc/self/status");
  std::string Line;
  while (std::getline(Status, Line))
    if (Line.starts_with(Key + ":")) return std::strtol(Line.c_str() + Key.size() + 1, nullptr, 10);
  return -1;
}

}  // namespace

long ResidentKb() { return StatusKb("VmRSS"); }
long PeakResidentKb() { return StatusKb("VmHWM"); }

int OpenHandles() {
  const auto Entries = std::filesystem::directory_iterator("/proc/self/fd");
  return int(std::distance(begin(Entries), end(Entries)));
}
