#include "Invoke.h"
#include "PortMapper.h"
#include "ServerListener.h"
#include "vcl/PortMapping.h"
#include "vcl/SysUtils.h"

static void CheckPort(int Port) {
  if (Port < 1 || Port > 65535) throw ESocketError("Port " + std::to_string(Port) + " není v rozsahu 1 až 65535");
}

TServerSocket::TServerSocket(TComponent* AOwner) : TComponent(AOwner) {}

TServerSocket::~TServerSocket() = default;

void TServerSocket::SetPort(int Value) {
  if (Value == FPort) return;
  CheckPort(Value);
  if (Active()) throw ESocketError("Port nelze změnit, server už naslouchá na portu " + std::to_string(FPort));
  FPort = Value;
}

bool TServerSocket::Active() const { return FListener && FListener->Listening(); }

void TServerSocket::SetActive(bool Value) {
  if (Value == Active()) return;
  if (!Value) {
    EndPortMapping();
    FListener.reset();
    return;
  }
  CheckPort(FPort);
  auto Listener = std::make_unique<TServerListener>(*this);
  Listener->Listen(FPort);
  FListener = std::move(Listener);
  if (!vcl::PortMappingOn()) {
    vcl::LogPortMapping("off");
    return;
  }
  FMapper = std::make_unique<vcl::TPortMapper>(FPort, [this](const std::string& Address) {
    if (OnPublicAddress) vcl::Invoke([&] { OnPublicAddress(this, Address); });
  });
}

void TServerSocket::EndPortMapping() { FMapper.reset(); }
