#pragma once
// Private to the layer: a system call that may block for long, bounded.
#include <chrono>
#include <functional>
#include <optional>
#include <string>

namespace vcl {
// How long the window may wait for a peer's name; a name server that has not
// answered by then is taken to know none.
inline constexpr std::chrono::milliseconds LookupBound(1000);

// Runs Job on a thread of its own and waits at most Bound for its result: a
// call that can hang (a name server that does not answer) must not hold the
// window. A job that overruns finishes unseen and its result is dropped; until
// it has finished no other job starts, and such a call returns nothing at once.
std::optional<std::string> WithinBound(std::function<std::string()> Job, std::chrono::milliseconds Bound);
}  // namespace vcl
