// NAT-PMP through libnatpmp, with a deadline of our own: against a gateway
// that never answers the library would retry for over two minutes.
#include <arpa/inet.h>
#include <natpmp.h>
#include <sys/select.h>

#include <algorithm>
#include <chrono>

#include "RouterWays.h"

namespace vcl {

namespace {

using TClock = std::chrono::steady_clock;
constexpr auto Deadline = std::chrono::seconds(2);
constexpr int TimedOut = 1;

std::string Explain(int Result) {
  switch (Result) {
    case TimedOut: return "no answer from the gateway";
    case NATPMP_ERR_CANNOTGETGATEWAY: return "no gateway";
    case NATPMP_ERR_NOTAUTHORIZED: return "refused by the router";
    case NATPMP_ERR_OUTOFRESOURCES: return "the router has no room for another forwarding";
    case NATPMP_ERR_NETWORKFAILURE: return "the router is not connected";
    case NATPMP_ERR_UNSUPPORTEDVERSION:
    case NATPMP_ERR_UNSUPPORTEDOPCODE:
    case NATPMP_ERR_NOGATEWAYSUPPORT: return "the gateway does not speak it";
    default: return "error " + std::to_string(Result);
  }
}

class TNatPmp final : public TRouter {
public:
  ~TNatPmp() override {
    if (FOpen) closenatpmp(&FSession);
  }

  TForwarding Forward(int Port, int Lease) override {
    TForwarding Made;
    Made.Way = "NAT-PMP";
    natpmpresp_t Answer{};
    int Result = Open();
    if (Result == 0 && sendpublicaddressrequest(&FSession) < 0) Result = NATPMP_ERR_SENDERR;
    if (Result == 0) Result = Await(Answer);
    if (Result != 0) return Fail(Made, Result);
    char Address[INET_ADDRSTRLEN] = "";
    inet_ntop(AF_INET, &Answer.pnu.publicaddress.addr, Address, sizeof Address);
    Made.PublicAddress = Address;
    if (sendnewportmappingrequest(&FSession, NATPMP_PROTOCOL_TCP, uint16_t(Port), uint16_t(Port), uint32_t(Lease)) < 0)
      return Fail(Made, NATPMP_ERR_SENDERR);
    if (Result = Await(Answer); Result != 0) return Fail(Made, Result);
    if (Answer.pnu.newportmapping.mappedpublicport != Port) {
      // Another host holds the port outside: a different one is of no use to a
      // player told to type ours.
      TakeBack(Port);
      Made.Failure = "TCP " + std::to_string(Port) + " is forwarded to another computer already";
      return Made;
    }
    Made.Made = true;
    Made.Lease = int(Answer.pnu.newportmapping.lifetime);
    return Made;
  }

  void TakeBack(int Port) override {
    if (!FOpen || sendnewportmappingrequest(&FSession, NATPMP_PROTOCOL_TCP, uint16_t(Port), 0, 0) < 0) return;
    natpmpresp_t Answer{};
    Await(Answer);
  }

private:
  int Open() {
    if (FOpen) return 0;
    const int Result = initnatpmp(&FSession, 0, 0);
    FOpen = Result == 0;
    return Result;
  }

  int Await(natpmpresp_t& Answer) {
    const auto Until = TClock::now() + Deadline;
    for (;;) {
      const auto Left = std::chrono::duration_cast<std::chrono::microseconds>(Until - TClock::now()).count();
      if (Left <= 0) return TimedOut;
      timeval Wait{};
      getnatpmprequesttimeout(&FSession, &Wait);
      const long long Retry = std::max<long long>(0, Wait.tv_sec * 1000000LL + Wait.tv_usec);
      const long long Micro = std::min<long long>(Retry, Left);
      Wait.tv_sec = time_t(Micro / 1000000);
      Wait.tv_usec = suseconds_t(Micro % 1000000);
      fd_set Readable;
      FD_ZERO(&Readable);
      FD_SET(FSession.s, &Readable);
      select(FSession.s + 1, &Readable, nullptr, nullptr, &Wait);
      if (const int Result = readnatpmpresponseorretry(&FSession, &Answer); Result != NATPMP_TRYAGAIN) return Result;
    }
  }

  static TForwarding Fail(TForwarding Made, int Result) {
    Made.Failure = Explain(Result);
    Made.NoGateway = Result == NATPMP_ERR_CANNOTGETGATEWAY;
    return Made;
  }

  natpmp_t FSession{};
  bool FOpen = false;
};

}  // namespace

std::unique_ptr<TRouter> OpenNatPmp() { return std::make_unique<TNatPmp>(); }

}  // namespace vcl
