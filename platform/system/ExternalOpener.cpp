/*
 * Passes a URL to the desktop's handler after turning away empty and invalid ones.
 */
#include "platform/system/ExternalOpener.h"

#include <QDesktopServices>

namespace tempello::system {

bool DesktopOpener::openUrl(const QUrl& url) {
  if (url.isEmpty() || !url.isValid()) return false;
  return QDesktopServices::openUrl(url);
}

}  // namespace tempello::system
