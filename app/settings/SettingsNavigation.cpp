#include "app/settings/SettingsNavigation.h"

#include "app/onboarding/LoginViewController2.h"
#include "app/settings/AppVersion.h"
#include "app/settings/HVSettingsMainViewController.h"
#include "app/settings/HVVideoOptionsViewController.h"
#include "app/settings/Links.h"
#include "app/settings/SettingsAlert.h"
#include "platform/account/AccountClient.h"
#include "platform/base/Paths.h"
#include "platform/defaults/UserDefaults.h"

#include <QKeyEvent>
#include <QSysInfo>

namespace tempello::settings {

SettingsNavigation::SettingsNavigation(system::ExternalOpener& opener, UserDefaults& defaults,
                                       account::AccountClient& account, QWidget* parent)
    : NavigationStack(parent),
      opener_(opener),
      defaults_(defaults),
      account_(account),
      links_(Links::load(defaults, Links::packagedFiles())),
      settings_(new HVSettingsMainViewController(opener, links_, AppVersion::current(),
                                                 QSysInfo::prettyProductName(), this)) {
  setRoot(settings_);
  connect(settings_, &HVSettingsMainViewController::videoOptionsRequested, this, [this] { pushVideoOptions(true); });
  connect(settings_, &HVSettingsMainViewController::dismissRequested, this, &SettingsNavigation::backToCamera);
  settings_->setAccountUnavailable(account_.unavailableReason());
  connect(settings_, &HVSettingsMainViewController::accountRequested, this, [this] { pushLoginPage(true); });
  connect(settings_, &HVSettingsMainViewController::accountDeletionRequested, this,
          &SettingsNavigation::requestAccountDeletion);
}

SettingsNavigation::~SettingsNavigation() = default;

void SettingsNavigation::showEvent(QShowEvent* event) {
  NavigationStack::showEvent(event);
  // The keys go to the settings, no longer to the camera under them.
  currentWidget()->setFocus();
}

void SettingsNavigation::keyPressEvent(QKeyEvent* event) {
  if (event->key() != Qt::Key_Escape || (event->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) {
    NavigationStack::keyPressEvent(event);
    return;
  }
  if (pushed())
    pop(true);
  else
    backToCamera();
}

void SettingsNavigation::backToCamera() {
  if (closing_) return;
  closing_ = true;
  dismiss();
}

HVVideoOptionsViewController* SettingsNavigation::videoOptions() const {
  return qobject_cast<HVVideoOptionsViewController*>(pushed());
}

void SettingsNavigation::pushVideoOptions(bool animated) {
  if (pushed()) return;
  auto* options = new HVVideoOptionsViewController(defaults_, paths::documents(), this);
  connect(options, &HVVideoOptionsViewController::backRequested, this, [this] { popVideoOptions(true); });
  push(options, animated);
}

onboarding::LoginViewController2* SettingsNavigation::loginPage() const {
  return qobject_cast<onboarding::LoginViewController2*>(pushed());
}

void SettingsNavigation::pushLoginPage(bool animated) {
  if (pushed()) return;
  auto* page = new onboarding::LoginViewController2(account_, opener_, links_.privacyPolicy, this);
  connect(page, &onboarding::LoginViewController2::backRequested, this, [this] { pop(true); });
  connect(page, &onboarding::LoginViewController2::signedIn, this, &SettingsNavigation::backToCamera);
  push(page, animated);
}

void SettingsNavigation::requestAccountDeletion() {
  using Outcome = account::BrowserSignIn::Outcome;
  deletion_ = account_.signIn(account::BrowserSignIn::Purpose::deletion, [this](const Outcome& outcome) {
    deletion_.reset();
    if (outcome.kind == Outcome::Kind::written) {
      tell(tr("Account deleted"), tr("Your request was succesful. Please note that it may require some time before "
                                     "your credentials are removed from our servers."));
    } else if (outcome.kind == Outcome::Kind::notWritten) {
      tell(tr("Account not deleted"),
           tr("Your request could not be sent to our servers (%1). Please try again later.")
               .arg(QString::fromStdString(outcome.reason)));
    }
  });
  if (deletion_) deletion_->start();
}

void SettingsNavigation::tell(const QString& title, const QString& message) {
  if (accountAlert_) accountAlert_->close();
  accountAlert_ = openAlert(title, message, QMessageBox::Ok, settings_);
}

}  // namespace tempello::settings
