#include "app/settings/SettingsNavigation.h"

#include "app/settings/AppVersion.h"
#include "app/settings/HVSettingsMainViewController.h"
#include "app/settings/HVVideoOptionsViewController.h"
#include "app/settings/Links.h"
#include "platform/defaults/UserDefaults.h"

#include <QSysInfo>

namespace tempello::settings {

SettingsNavigation::SettingsNavigation(system::ExternalOpener& opener, UserDefaults& defaults, QWidget* parent)
    : NavigationStack(parent),
      defaults_(defaults),
      settings_(new HVSettingsMainViewController(opener, Links::load(defaults), AppVersion::current(),
                                                 QSysInfo::prettyProductName(), this)) {
  setRoot(settings_);
  connect(settings_, &HVSettingsMainViewController::videoOptionsRequested, this, [this] { pushVideoOptions(true); });
  connect(settings_, &HVSettingsMainViewController::dismissRequested, this, &SettingsNavigation::dismiss);
  connect(settings_, &HVSettingsMainViewController::accountRequested, this, &SettingsNavigation::accountRequested);
  connect(settings_, &HVSettingsMainViewController::accountDeletionRequested, this,
          &SettingsNavigation::accountDeletionRequested);
}

HVVideoOptionsViewController* SettingsNavigation::videoOptions() const {
  return qobject_cast<HVVideoOptionsViewController*>(pushed());
}

void SettingsNavigation::pushVideoOptions(bool animated) {
  if (pushed()) return;
  auto* options = new HVVideoOptionsViewController(defaults_, this);
  connect(options, &HVVideoOptionsViewController::backRequested, this, [this] { popVideoOptions(true); });
  push(options, animated);
}

}  // namespace tempello::settings
