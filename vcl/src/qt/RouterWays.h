#pragma once
// Private to the Linux backend: the two ways of asking a home router,
// NAT-PMP (answers in milliseconds) and UPnP-IGD (a second or more).
#include <memory>

#include "Router.h"

namespace vcl {
std::unique_ptr<TRouter> OpenNatPmp();
std::unique_ptr<TRouter> OpenUpnp();
}  // namespace vcl
