#pragma once

#include <QUrl>

namespace tempello::system {

// Hands an address to the application the desktop has for its scheme: the
// user's browser for web pages, the mail program for mailto: addresses.
// Failures are values: false when nothing took the address.
class ExternalOpener {
 public:
  virtual ~ExternalOpener() = default;
  virtual bool openUrl(const QUrl& url) = 0;
};

// The desktop's handlers through QDesktopServices (which also honours handlers
// the program registered with QDesktopServices::setUrlHandler). An empty or
// invalid address is refused without asking the desktop. Main thread only.
class DesktopOpener final : public ExternalOpener {
 public:
  bool openUrl(const QUrl& url) override;
};

}  // namespace tempello::system
