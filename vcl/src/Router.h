#pragma once
// Private to the layer: what each backend brings to port mapping. Every
// TRouter call is made from the mapper's one worker thread and may block for
// seconds; each bounds its own wait.
#include <functional>
#include <memory>
#include <string>

namespace vcl {

struct TForwarding {
  bool Made = false;
  std::string Way;            // NAT-PMP, UPnP or Windows
  int Lease = 0;              // seconds the router keeps it; 0: until taken back
  std::string PublicAddress;  // dotted, as the router tells it; empty: unknown
  std::string Failure;        // why there is none, in plain words
  bool NoGateway = false;     // nothing routes beyond this network: no router to ask
};

class TRouter {
public:
  virtual ~TRouter() = default;
  // Asks for TCP Port outside to come to the same port here; asked again, renews it.
  virtual TForwarding Forward(int Port, int Lease) = 0;
  virtual void TakeBack(int Port) = 0;
};

std::unique_ptr<TRouter> OpenRouter();
// Called on the worker before its first router call.
void PrepareWorkerThread();
// Made on the loop's thread; the function it returns may be called from any
// thread and runs the job there later.
std::function<void(std::function<void()>)> LoopPoster();
// Called once, on the loop's thread, when the first mapping starts: the
// system's own ways out that skip the exit handlers (Windows' console).
void WatchProgramEnd();

}  // namespace vcl
