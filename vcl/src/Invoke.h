#pragma once
// Private to the layer: how every backend delivers events to handlers.
#include <functional>

namespace vcl {
// Runs an event handler. An exception that leaves it is shown in a message
// box, as the platform reports failed calls; nothing propagates into the loop.
void Invoke(const std::function<void()>& Handler);
// Runs Job once no handler is running any more, so that objects a handler may
// still hold (a closed connection) outlive it.
void AtRest(std::function<void()> Job);
}  // namespace vcl
