#include "Bounded.h"

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace vcl {

namespace {
// One job at a time: otherwise every peer that connects while a name server
// is silent would hold the window for a bound and leave a thread behind.
std::atomic<bool> Busy{false};
}  // namespace

std::optional<std::string> WithinBound(std::function<std::string()> Job, std::chrono::milliseconds Bound) {
  if (Busy.exchange(true)) return std::nullopt;
  // Shared with the worker, which may outlive this call.
  struct TResult {
    std::mutex Lock;
    std::condition_variable Done;
    std::optional<std::string> Value;
  };
  auto Result = std::make_shared<TResult>();
  std::thread([Result, Job = std::move(Job)] {
    std::string Value = Job();
    const std::lock_guard Guard(Result->Lock);
    Result->Value = std::move(Value);
    // Free before the waiter wakes, so that the next call right after it runs.
    Busy = false;
    Result->Done.notify_one();
  }).detach();
  std::unique_lock Guard(Result->Lock);
  Result->Done.wait_for(Guard, Bound, [&] { return Result->Value.has_value(); });
  return Result->Value;
}

}  // namespace vcl
