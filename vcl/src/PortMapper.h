#pragma once
// Private to the layer: the router's forwarding of a listening port, kept by
// a worker thread for as long as the server waits for its opponent.
#include <functional>
#include <memory>
#include <string>

namespace vcl {

class TPortMapper {
public:
  // Returns at once. OnPublicAddress runs on the loop's thread, at most once,
  // with an address that is of use from outside.
  TPortMapper(int Port, std::function<void(const std::string&)> OnPublicAddress);
  // Asks the worker to take the forwarding back, without waiting for it.
  ~TPortMapper();
  TPortMapper(const TPortMapper&) = delete;
  TPortMapper& operator=(const TPortMapper&) = delete;

  struct TShared;

private:
  std::shared_ptr<TShared> F;
};

// One line on standard error, after "port mapping: ".
void LogPortMapping(const std::string& Line);

// Takes back every forwarding and waits at most 2 s for all of them: the
// program ends next, and a worker stuck in a call is left behind.
void EndAllPortMappings();

}  // namespace vcl
