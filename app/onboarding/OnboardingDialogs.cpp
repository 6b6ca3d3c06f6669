#include "app/onboarding/OnboardingDialogs.h"

#include <QPushButton>

namespace tempello::onboarding {

namespace {

// Every button has the same role, so that they stand in the order they were
// added whatever the desktop's button order; which one was pressed tells the
// answer, and Escape presses the first.
constexpr const char* kConfirmProperty = "confirms";

// Whether the button the user pressed is the one marked with `property`.
bool chose(const QMessageBox& box, const char* property) {
  const QAbstractButton* clicked = box.clickedButton();
  return clicked != nullptr && clicked->property(property).toBool();
}

}  // namespace

std::unique_ptr<QMessageBox> OnboardingDialogs::makeConsentDialog(permissions::Permission permission,
                                                                  QWidget* parent) {
  auto box = std::make_unique<QMessageBox>(parent);
  box->setIcon(QMessageBox::Question);
  box->setWindowTitle(tr("Tempello"));
  box->setText(permission == permissions::Permission::camera
                   ? tr("Allow Tempello to use the camera?")
                   : tr("Allow Tempello to keep its videos in your Videos folder?"));
  QPushButton* refuse = box->addButton(tr("Don't Allow"), QMessageBox::ActionRole);
  QPushButton* allow = box->addButton(tr("Allow"), QMessageBox::ActionRole);
  allow->setProperty(kConfirmProperty, true);
  box->setDefaultButton(allow);
  box->setEscapeButton(refuse);
  return box;
}

bool OnboardingDialogs::askConsent(permissions::Permission permission, QWidget* parent) {
  const auto box = makeConsentDialog(permission, parent);
  box->exec();
  return chose(*box, kConfirmProperty);
}

std::unique_ptr<QMessageBox> OnboardingDialogs::makeSettingsAlert(QWidget* parent) {
  auto box = std::make_unique<QMessageBox>(parent);
  box->setWindowTitle(tr("Allow Camera and Gallery access"));
  box->setText(tr("Allow Camera and Gallery access"));
  box->setInformativeText(
      tr("Please provide access to the camera and the video library to capture and save videos in your Videos "
         "folder. Tap the 'Settings' button to give these permissions in Tempello's permission settings"));
  QPushButton* cancel = box->addButton(tr("Cancel"), QMessageBox::ActionRole);
  QPushButton* settings = box->addButton(tr("Settings"), QMessageBox::ActionRole);
  settings->setProperty(kConfirmProperty, true);
  box->setDefaultButton(cancel);
  box->setEscapeButton(cancel);
  return box;
}

AlertChoice OnboardingDialogs::presentSettingsAlert(QWidget* parent) {
  const auto box = makeSettingsAlert(parent);
  box->exec();
  return chose(*box, kConfirmProperty) ? AlertChoice::settings : AlertChoice::cancel;
}

}  // namespace tempello::onboarding
