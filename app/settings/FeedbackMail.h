#pragma once

#include "app/settings/AppVersion.h"

#include <QString>
#include <QUrl>

namespace tempello::settings {

// The "Get in touch" mail as a mailto: address for the desktop's mail program:
// to `mailbox`, subject "Feedback - Tempello app", and a plain-text body of two
// lines naming the system and this program's version, for example
//   Debian GNU/Linux 12 (bookworm)
//   Tempello version: 0.1.0 (7)
// Every part is percent-encoded, so no text can add fields to the address.
QUrl feedbackMail(const QString& mailbox, const QString& systemName, const AppVersion& version);

}  // namespace tempello::settings
