// UPnP-IGD through miniupnpc. Discovery waits a second for each search type
// with a router, four without one; the control calls bound their own waits.
#include <miniupnpc/miniupnpc.h>
#include <miniupnpc/upnpcommands.h>
#include <miniupnpc/upnperrors.h>

#include "RouterWays.h"

namespace vcl {

namespace {

constexpr int DiscoveryMs = 1000;
// The code of a port that the router forwards to another host already.
constexpr int ConflictInMappingEntry = 718;

// The router's own verdict on its connection also calls a reserved external
// address "not connected"; whether the address is of use is judged apart, so
// every IGD that answers is taken.
int FindGateway(UPNPDev* Devices, UPNPUrls& Urls, IGDdatas& Data, char* Lan, int LanSize) {
#if MINIUPNPC_API_VERSION >= 18
  char Wan[64] = "";
  const int Found = UPNP_GetValidIGD(Devices, &Urls, &Data, Lan, LanSize, Wan, sizeof Wan);
  return Found >= 1 && Found <= 3 ? 1 : Found;
#else
  const int Found = UPNP_GetValidIGD(Devices, &Urls, &Data, Lan, LanSize);
  return Found == 1 || Found == 2 ? 1 : Found;
#endif
}

class TUpnp final : public TRouter {
public:
  ~TUpnp() override {
    if (FFound) FreeUPNPUrls(&FUrls);
  }

  TForwarding Forward(int Port, int Lease) override {
    TForwarding Made;
    Made.Way = "UPnP";
    if (!FFound && !Discover(Made.Failure)) return Made;
    char External[40] = "";
    if (UPNP_GetExternalIPAddress(FUrls.controlURL, FData.first.servicetype, External) == UPNPCOMMAND_SUCCESS)
      Made.PublicAddress = External;
    const std::string PortText = std::to_string(Port);
    const std::string LeaseText = std::to_string(Lease);
    const int Result = UPNP_AddPortMapping(FUrls.controlURL, FData.first.servicetype, PortText.c_str(),
                                           PortText.c_str(), FLan, "Tarvenka", "TCP", nullptr, LeaseText.c_str());
    if (Result == ConflictInMappingEntry) {
      Made.Failure = "TCP " + PortText + " is forwarded to another computer already";
    } else if (Result != UPNPCOMMAND_SUCCESS) {
      Made.Failure = "the router refused to forward TCP " + PortText + " (" + strupnperror(Result) + ")";
    } else {
      Made.Made = true;
      Made.Lease = Lease;
    }
    return Made;
  }

  void TakeBack(int Port) override {
    if (!FFound) return;
    UPNP_DeletePortMapping(FUrls.controlURL, FData.first.servicetype, std::to_string(Port).c_str(), "TCP", nullptr);
  }

private:
  bool Discover(std::string& Failure) {
    int Error = 0;
    UPNPDev* Devices = upnpDiscover(DiscoveryMs, nullptr, nullptr, UPNP_LOCAL_PORT_ANY, 0, 2, &Error);
    if (!Devices) {
      Failure = "no UPnP router answered";
      return false;
    }
    const int Found = FindGateway(Devices, FUrls, FData, FLan, sizeof FLan);
    freeUPNPDevlist(Devices);
    if (Found != 1) {
      if (Found != 0) FreeUPNPUrls(&FUrls);
      Failure = "no UPnP router among the devices that answered";
      return false;
    }
    FFound = true;
    return true;
  }

  UPNPUrls FUrls{};
  IGDdatas FData{};
  char FLan[64] = "";
  bool FFound = false;
};

}  // namespace

std::unique_ptr<TRouter> OpenUpnp() { return std::make_unique<TUpnp>(); }

}  // namespace vcl
