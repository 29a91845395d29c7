#include "Bounded.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace vcl {

std::optional<std::string> WithinBound(std::function<std::string()> Job, std::chrono::milliseconds Bound) {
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
    Result->Done.notify_one();
  }).detach();
  std::unique_lock Guard(Result->Lock);
  Result->Done.wait_for(Guard, Bound, [&] { return Result->Value.has_value(); });
  return Result->Value;
}

}  // namespace vcl
