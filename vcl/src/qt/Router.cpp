// The Linux side of port mapping: NAT-PMP first, as it answers at once, then
// UPnP; the way that made the forwarding renews and takes it back.
#include <pthread.h>

#include <QCoreApplication>
#include <QMetaObject>
#include <csignal>

#include "RouterWays.h"

namespace vcl {

namespace {

class TEitherWay final : public TRouter {
public:
  TForwarding Forward(int Port, int Lease) override {
    if (FChosen) return FChosen->Forward(Port, Lease);
    TForwarding ByNatPmp = FNatPmp->Forward(Port, Lease);
    if (ByNatPmp.Made) {
      FChosen = FNatPmp.get();
      return ByNatPmp;
    }
    // UPnP's search would only fail too, and the library says so on standard error.
    if (ByNatPmp.NoGateway) return ByNatPmp;
    TForwarding ByUpnp = FUpnp->Forward(Port, Lease);
    if (ByUpnp.Made) {
      FChosen = FUpnp.get();
      return ByUpnp;
    }
    ByUpnp.Failure = "none made (NAT-PMP: " + ByNatPmp.Failure + "; UPnP: " + ByUpnp.Failure + ")";
    return ByUpnp;
  }

  void TakeBack(int Port) override {
    if (FChosen) FChosen->TakeBack(Port);
  }

private:
  std::unique_ptr<TRouter> FNatPmp = OpenNatPmp();
  std::unique_ptr<TRouter> FUpnp = OpenUpnp();
  TRouter* FChosen = nullptr;
};

}  // namespace

std::unique_ptr<TRouter> OpenRouter() { return std::make_unique<TEitherWay>(); }

void PrepareWorkerThread() {
  // miniupnpc sends without MSG_NOSIGNAL: a router that hangs up must not end the program.
  sigset_t Pipe;
  sigemptyset(&Pipe);
  sigaddset(&Pipe, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &Pipe, nullptr);
}

std::function<void(std::function<void()>)> LoopPoster() {
  QCoreApplication* Loop = QCoreApplication::instance();
  return [Loop](std::function<void()> Job) {
    if (Loop) QMetaObject::invokeMethod(Loop, std::move(Job), Qt::QueuedConnection);
  };
}

// A signal ends the program without the exit handlers; the lease then lapses by itself.
void WatchProgramEnd() {}

}  // namespace vcl
