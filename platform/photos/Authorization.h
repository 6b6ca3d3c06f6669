#pragma once

#include "platform/photos/PhotoLibrary.h"

#include <filesystem>
#include <functional>
#include <mutex>

namespace tempello::photos {

// The user's answer about access to the library, kept in a small file that
// every process of the user reads.
class Authorization {
 public:
  explicit Authorization(std::filesystem::path file);

  // Read from the file each time: another process may have asked meanwhile.
  AuthorizationStatus status() const;
  bool allowsChanges() const;
  void setPrompt(std::function<bool()> prompt);
  // While not determined, asks the prompt (one request at a time) and keeps
  // its answer; without a prompt nothing is decided. Answers the status.
  AuthorizationStatus request();

 private:
  void persist(AuthorizationStatus status) const;

  std::filesystem::path file_;
  std::mutex requestMutex_;
  mutable std::mutex promptMutex_;
  std::function<bool()> prompt_;
};

}  // namespace tempello::photos
