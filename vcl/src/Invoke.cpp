#include "Invoke.h"

#include <exception>
#include <utility>
#include <vector>

#include "vcl/Dialogs.h"

namespace {
int Depth = 0;
std::vector<std::function<void()>> Deferred;
}  // namespace

namespace vcl {

void Invoke(const std::function<void()>& Handler) {
  ++Depth;
  try {
    Handler();
  } catch (const std::exception& Error) {
    ShowMessage(Error.what());
  }
  --Depth;
  if (Depth == 0) {
    auto Jobs = std::exchange(Deferred, {});
    for (auto& Job : Jobs) Job();
  }
}

void AtRest(std::function<void()> Job) {
  if (Depth == 0)
    Job();
  else
    Deferred.push_back(std::move(Job));
}

}  // namespace vcl
