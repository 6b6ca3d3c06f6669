#pragma once

#include <chrono>
#include <functional>

namespace tempello::testing {

// Runs the main event loop until `done` holds or the time is up; returns `done()`.
// For waiting on completions that arrive through the main queue; the time limit
// only ends a hung test, it measures nothing.
bool runEventsUntil(const std::function<bool()>& done,
                    std::chrono::milliseconds limit = std::chrono::seconds(30));

}  // namespace tempello::testing
