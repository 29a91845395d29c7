// The Windows side of port mapping: the system's own NAT traversal
// (hnetcfg), which finds the router by UPnP. It takes no lease, and routers
// keep such a forwarding for a week or for good: the program takes it back
// itself, on every way out (the exit handlers, and the console's own ends).
// clang-format off
#include "NatTraversal.h"
#include <ws2tcpip.h>
#include <objbase.h>
// clang-format on

#include "Router.h"

#include <cstdio>

#include "PortMapper.h"

namespace vcl {

namespace {

template <class TInterface>
struct TCom {
  TInterface* P = nullptr;
  TCom() = default;
  TCom(const TCom&) = delete;
  TCom& operator=(const TCom&) = delete;
  ~TCom() {
    if (P) P->Release();
  }
};

struct TBstr {
  BSTR Text;
  explicit TBstr(const std::wstring& From) : Text(SysAllocString(From.c_str())) {}
  TBstr(const TBstr&) = delete;
  TBstr& operator=(const TBstr&) = delete;
  ~TBstr() { SysFreeString(Text); }
};

// The address the system sends from towards the internet: the one the
// router forwards to. Connecting a datagram socket sends nothing.
std::wstring LocalAddress() {
  const SOCKET Probe = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
  if (Probe == INVALID_SOCKET) return {};
  sockaddr_in Far{};
  Far.sin_family = AF_INET;
  Far.sin_port = htons(9);
  inet_pton(AF_INET, "192.0.2.1", &Far.sin_addr);
  sockaddr_in Near{};
  int Length = sizeof Near;
  wchar_t Text[INET_ADDRSTRLEN] = L"";
  if (connect(Probe, reinterpret_cast<const sockaddr*>(&Far), sizeof Far) == 0 &&
      getsockname(Probe, reinterpret_cast<sockaddr*>(&Near), &Length) == 0)
    InetNtopW(AF_INET, &Near.sin_addr, Text, INET_ADDRSTRLEN);
  closesocket(Probe);
  return Text;
}

std::string Hex(HRESULT Result) {
  char Text[16];
  std::snprintf(Text, sizeof Text, "0x%08lx", static_cast<unsigned long>(Result));
  return Text;
}

class TWindowsNat final : public TRouter {
public:
  TWindowsNat() {
    FCom = SUCCEEDED(CoInitializeEx(nullptr, COINIT_MULTITHREADED));
    WSADATA Data;
    FWinsock = WSAStartup(MAKEWORD(2, 2), &Data) == 0;
  }
  ~TWindowsNat() override {
    if (FCollection.P) FCollection.P->Release();
    FCollection.P = nullptr;
    if (FNat.P) FNat.P->Release();
    FNat.P = nullptr;
    if (FWinsock) WSACleanup();
    if (FCom) CoUninitialize();
  }
  TWindowsNat(const TWindowsNat&) = delete;
  TWindowsNat& operator=(const TWindowsNat&) = delete;

  TForwarding Forward(int Port, int) override {
    TForwarding Made;
    Made.Way = "Windows";
    if (!FCollection.P && !Find(Made.Failure)) return Made;
    const TBstr Protocol(L"TCP");
    const TBstr Client(LocalAddress());
    const TBstr Description(L"Tarvenka");
    TCom<IStaticPortMapping> Mapping;
    const HRESULT Result =
        FCollection.P->Add(Port, Protocol.Text, Port, Client.Text, VARIANT_TRUE, Description.Text, &Mapping.P);
    if (FAILED(Result) || !Mapping.P) {
      Made.Failure = "the router refused to forward TCP " + std::to_string(Port) + " (" + Hex(Result) + ")";
      return Made;
    }
    BSTR External = nullptr;
    if (SUCCEEDED(Mapping.P->get_ExternalIPAddress(&External)) && External) Made.PublicAddress = Narrow(External);
    SysFreeString(External);
    Made.Made = true;
    return Made;
  }

  void TakeBack(int Port) override {
    if (!FCollection.P) return;
    const TBstr Protocol(L"TCP");
    FCollection.P->Remove(Port, Protocol.Text);
  }

private:
  bool Find(std::string& Failure) {
    if (!FCom || FAILED(CoCreateInstance(UPnPNATClass, nullptr, CLSCTX_ALL, UPnPNATInterface,
                                         reinterpret_cast<void**>(&FNat.P)))) {
      Failure = "the system's NAT traversal is not available";
      return false;
    }
    // Waits for the routers' answers: about 2 s when none answers.
    if (FAILED(FNat.P->get_StaticPortMappingCollection(&FCollection.P)) || !FCollection.P) {
      Failure = "no UPnP router answered";
      return false;
    }
    return true;
  }

  bool FCom = false;
  bool FWinsock = false;
  TCom<IUPnPNAT> FNat;
  TCom<IStaticPortMappingCollection> FCollection;
};

BOOL WINAPI ConsoleEnds(DWORD) {
  EndAllPortMappings();
  // The system's own handling ends the program next.
  return FALSE;
}

}  // namespace

std::unique_ptr<TRouter> OpenRouter() { return std::make_unique<TWindowsNat>(); }

void PrepareWorkerThread() {}

// Ctrl+C, Ctrl+Break and the console window's close end the program without
// the exit handlers.
void WatchProgramEnd() { SetConsoleCtrlHandler(ConsoleEnds, TRUE); }

}  // namespace vcl
