#include <cstring>

#include "IPv4.h"
#include "SocketLink.h"
#include "vcl/Dialogs.h"
#include "vcl/SysUtils.h"

namespace {

// An address that does not answer is reported instead of waiting for the system.
constexpr unsigned ConnectTimeoutMs = 10000;

}  // namespace

void FailConnection(TClientSocket& Owner, int Code, bool WasOpen);

TClientSocket::TClientSocket(TComponent* AOwner) : TComponent(AOwner) {
  FSocket = TSocketLink::Wrap(std::make_unique<TSocketLink>());
  TSocketLink& Link = TSocketLink::Of(FSocket.get());
  Link.Events.Read = [this] {
    if (OnRead) vcl::Invoke([this] { OnRead(this, FSocket.get()); });
  };
  // The server hanging up only ends the client role; it is no error.
  Link.Events.Closed = [] {};
  Link.Events.Failed = [this](int Code, bool WasOpen) { FailConnection(*this, Code, WasOpen); };
}

TClientSocket::~TClientSocket() = default;

// Reports a failed connection through OnError and, unless the handler clears
// the code, once more in the layer's own words.
void FailConnection(TClientSocket& Owner, int Code, bool WasOpen) {
  const TErrorEvent Event = WasOpen ? eeGeneral : eeConnect;
  const TSocketFailure Failure = DescribeFailure(Code);
  vcl::Invoke([&] {
    int ErrorCode = Failure.Code;
    if (Owner.OnError) Owner.OnError(&Owner, Owner.Socket(), Event, ErrorCode);
    if (ErrorCode != 0) ShowMessageOfKind(FailureReport, Failure.Report);
  });
}

void TClientSocket::SetPort(int Value) {
  if (Value == FPort) return;
  if (Value < 1 || Value > 65535) throw ESocketError("Port " + std::to_string(Value) + " není v rozsahu 1 až 65535");
  if (!TSocketLink::Of(FSocket.get()).Idle()) throw ESocketError("Port nelze změnit během spojení");
  FPort = Value;
}

void TClientSocket::SetAddress(const std::string& Value) {
  if (Value == FAddress) return;
  if (!TSocketLink::Of(FSocket.get()).Idle()) throw ESocketError("Adresu nelze změnit během spojení");
  FAddress = Value;
}

bool TClientSocket::Active() const { return FSocket->Connected(); }

void TClientSocket::SetActive(bool Value) {
  TSocketLink& Link = TSocketLink::Of(FSocket.get());
  if (!Value) {
    Link.Abort();
    return;
  }
  if (!Link.Idle()) return;
  const vcl::TIPv4 Address = vcl::ConnectAddress(FAddress);
  if (FPort < 1) throw ESocketError("Port není nastaven");
  in_addr Host{};
  static_assert(sizeof Address == sizeof Host);
  std::memcpy(&Host, Address.data(), sizeof Host);
  Link.Connect(Host, FPort, ConnectTimeoutMs);
}
