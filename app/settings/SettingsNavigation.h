#pragma once

#include "app/controls/NavigationStack.h"

namespace tempello {
class UserDefaults;
}

namespace tempello::system {
class ExternalOpener;
}

namespace tempello::settings {

class HVSettingsMainViewController;
class HVVideoOptionsViewController;

// The settings as the camera presents them, over the whole camera screen: the
// settings screen at the root and the video options pushed over it. The video
// options' back button returns to the settings; the settings' camera button
// dismisses the whole stack. Made afresh for every opening: it keeps no state
// of its own.
class SettingsNavigation : public NavigationStack {
  Q_OBJECT

 public:
  // Links and the feedback mailbox come from `defaults`, which the video options also edit.
  SettingsNavigation(system::ExternalOpener& opener, UserDefaults& defaults, QWidget* parent);

  HVSettingsMainViewController* settings() const { return settings_; }
  // The video options on top; none while the settings are in front.
  HVVideoOptionsViewController* videoOptions() const;

  void pushVideoOptions(bool animated);
  void popVideoOptions(bool animated) { pop(animated); }

 signals:
  // "Subscribe to our newsletter": the sign-in page should be shown.
  void accountRequested();
  // "Delete your account", confirmed: the deletion request should be made.
  void accountDeletionRequested();

 private:
  UserDefaults& defaults_;
  HVSettingsMainViewController* settings_;
};

}  // namespace tempello::settings
