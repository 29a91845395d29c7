#include <cstring>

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

// Four decimal numbers 0 to 255 with dots between them, and nothing else.
static bool DottedIPv4(const std::string& Text, in_addr& Address) {
  unsigned char Bytes[4];
  std::size_t At = 0;
  for (int Part = 0; Part < 4; ++Part) {
    if (Part > 0 && (At >= Text.size() || Text[At++] != '.')) return false;
    const std::size_t Begin = At;
    int Value = 0;
    while (At < Text.size() && Text[At] >= '0' && Text[At] <= '9' && At - Begin < 3)
      Value = Value * 10 + (Text[At++] - '0');
    if (At == Begin || Value > 255) return false;
    Bytes[Part] = static_cast<unsigned char>(Value);
  }
  if (At != Text.size()) return false;
  static_assert(sizeof Bytes == sizeof Address);
  std::memcpy(&Address, Bytes, sizeof Bytes);
  return true;
}

void TClientSocket::SetActive(bool Value) {
  TSocketLink& Link = TSocketLink::Of(FSocket.get());
  if (!Value) {
    Link.Abort();
    return;
  }
  if (!Link.Idle()) return;
  in_addr Host{};
  if (!DottedIPv4(FAddress, Host)) throw ESocketError("„" + FAddress + "“ není adresa IPv4 (například 192.168.1.10)");
  if (FPort < 1) throw ESocketError("Port není nastaven");
  Link.Connect(Host, FPort, ConnectTimeoutMs);
}
