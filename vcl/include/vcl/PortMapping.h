#pragma once
// Hosting asks the home router to forward the listening port to this
// computer, so that a player elsewhere on the internet can connect. On
// unless switched off; each step is told on standard error.
namespace vcl {
void SetPortMapping(bool On);
bool PortMappingOn();
}  // namespace vcl
