#pragma once

#include "platform/system/ExternalOpener.h"

#include <QSet>
#include <QUrl>

#include <vector>

namespace tempello::settings::testing {

// Records every address it is handed; it opens all but those of the schemes
// the test says nothing can open.
class RecordingOpener final : public system::ExternalOpener {
 public:
  bool openUrl(const QUrl& url) override {
    asked.push_back(url);
    return !unopenableSchemes.contains(url.scheme());
  }

  std::vector<QUrl> asked;
  QSet<QString> unopenableSchemes;
};

}  // namespace tempello::settings::testing
