#pragma once

#include "platform/system/ServiceBus.h"

#include <cstdint>
#include <memory>
#include <optional>

namespace tempello::system {

// Keeps the screen from blanking or locking while the user is not touching it,
// through the desktop's screen saver service on the session bus. Without a bus
// or the service the wish is only remembered. Use from the main thread.
class IdleInhibitor {
 public:
  // Over the session bus; lives as long as the program.
  static IdleInhibitor& shared();

  explicit IdleInhibitor(std::unique_ptr<ServiceBus> sessionBus);
  // Gives a held inhibition back.
  ~IdleInhibitor();
  IdleInhibitor(const IdleInhibitor&) = delete;
  IdleInhibitor& operator=(const IdleInhibitor&) = delete;

  // Disabling again holds the one inhibition already taken.
  void setIdleTimerDisabled(bool disabled);
  bool isIdleTimerDisabled() const { return disabled_; }

 private:
  void inhibit();
  void release();

  std::unique_ptr<ServiceBus> sessionBus_;
  bool disabled_ = false;
  std::optional<std::uint32_t> cookie_;
};

}  // namespace tempello::system
