#include "PortMapper.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "IPv4.h"
#include "PublicAddress.h"
#include "Router.h"
#include "vcl/PortMapping.h"

namespace vcl {

namespace {

constexpr int Lease = 3600;
constexpr auto ExitWait = std::chrono::seconds(2);

bool MappingOn = true;

}  // namespace

// Through C's stream: the iostreams would triple the size of the Windows program.
void LogPortMapping(const std::string& Line) {
  std::fputs(("port mapping: " + Line + "\n").c_str(), stderr);
  std::fflush(stderr);
}

void SetPortMapping(bool On) { MappingOn = On; }
bool PortMappingOn() { return MappingOn; }

// What the worker and the loop's thread share. The worker holds it too, so
// a worker left behind at the program's end touches nothing freed.
struct TPortMapper::TShared {
  std::mutex Lock;
  std::condition_variable Changed;
  bool Stop = false;
  bool Finished = false;
  // Touched on the loop's thread only; dropped once the mapper is gone.
  std::function<void(const std::string&)> OnPublicAddress;
  std::function<void(std::function<void()>)> Post;
};

namespace {

using TShared = TPortMapper::TShared;

// Never freed: workers may still be finishing while the exit handlers run.
struct TRegistry {
  std::mutex Lock;
  std::vector<std::shared_ptr<TShared>> Live;
};
TRegistry& Registry() {
  static TRegistry& Held = *new TRegistry;
  return Held;
}

// Every normal end of the program passes the exit handlers.
struct TAtExit {
  ~TAtExit() { EndAllPortMappings(); }
} AtExit;

std::string Describe(const TForwarding& Made, int Port) {
  std::string Line =
      Made.Way + " forwards TCP " + std::to_string(Port) + " for " + std::to_string(Made.Lease) + " s, public address ";
  const auto Address = ParseIPv4(Made.PublicAddress);
  if (!Address) return Line + "unknown";
  return Line + Made.PublicAddress + (ReachableFromOutside(*Address) ? "" : " not shown");
}

// Hands the address to the loop's thread, unless the mapper is gone by now.
void Announce(const std::shared_ptr<TShared>& Shared, const std::string& Address) {
  const std::lock_guard Guard(Shared->Lock);
  if (Shared->Stop) return;
  Shared->Post([Shared, Address] {
    if (Shared->OnPublicAddress) Shared->OnPublicAddress(Address);
  });
}

// True once asked to stop, else after Wait.
bool StopWithin(TShared& Shared, std::chrono::seconds Wait) {
  std::unique_lock Guard(Shared.Lock);
  return Shared.Changed.wait_for(Guard, Wait, [&] { return Shared.Stop; });
}

// How long a forwarding stands before it is renewed: half its lease, so that
// it never lapses while the host waits; one without a lease until taken back.
std::chrono::seconds RenewalAfter(int Granted) {
  return Granted > 0 ? std::chrono::seconds(std::max(Granted / 2, 1)) : std::chrono::hours(24 * 365);
}

void Work(const std::shared_ptr<TShared>& Shared, int Port) {
  PrepareWorkerThread();
  const std::unique_ptr<TRouter> Router = OpenRouter();
  // An opponent bound at once leaves nothing to ask for.
  TForwarding Made;
  if (!StopWithin(*Shared, std::chrono::seconds(0))) Made = Router->Forward(Port, Lease);
  if (!Made.Made) {
    if (!Made.Failure.empty()) LogPortMapping(Made.Failure);
  } else {
    LogPortMapping(Describe(Made, Port));
    if (const auto Address = ParseIPv4(Made.PublicAddress); Address && ReachableFromOutside(*Address))
      Announce(Shared, Made.PublicAddress);
    while (!StopWithin(*Shared, RenewalAfter(Made.Lease))) {
      const TForwarding Renewed = Router->Forward(Port, Lease);
      if (!Renewed.Made) {
        LogPortMapping("renewing TCP " + std::to_string(Port) + " failed: " + Renewed.Failure);
        break;
      }
      Made.Lease = Renewed.Lease;
    }
    Router->TakeBack(Port);
    LogPortMapping("removed TCP " + std::to_string(Port));
  }
  const std::lock_guard Guard(Shared->Lock);
  Shared->Finished = true;
  Shared->Changed.notify_all();
}

void AskToStop(TShared& Shared) {
  const std::lock_guard Guard(Shared.Lock);
  Shared.Stop = true;
  Shared.Changed.notify_all();
}

}  // namespace

TPortMapper::TPortMapper(int Port, std::function<void(const std::string&)> OnPublicAddress)
    : F(std::make_shared<TShared>()) {
  F->OnPublicAddress = std::move(OnPublicAddress);
  F->Post = LoopPoster();
  static const bool Watching = (WatchProgramEnd(), true);
  (void)Watching;
  {
    const std::lock_guard Guard(Registry().Lock);
    std::erase_if(Registry().Live, [](const auto& Shared) {
      const std::lock_guard Held(Shared->Lock);
      return Shared->Finished;
    });
    Registry().Live.push_back(F);
  }
  std::thread([Shared = F, Port] { Work(Shared, Port); }).detach();
}

TPortMapper::~TPortMapper() {
  F->OnPublicAddress = nullptr;
  AskToStop(*F);
}

void EndAllPortMappings() {
  std::vector<std::shared_ptr<TShared>> Live;
  {
    const std::lock_guard Guard(Registry().Lock);
    Live = Registry().Live;
  }
  for (const auto& Shared : Live) AskToStop(*Shared);
  const auto Until = std::chrono::steady_clock::now() + ExitWait;
  for (const auto& Shared : Live) {
    std::unique_lock Guard(Shared->Lock);
    Shared->Changed.wait_until(Guard, Until, [&] { return Shared->Finished; });
  }
}

}  // namespace vcl
