#pragma once

#include "platform/permissions/Permissions.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <memory>

namespace tempello::onboarding {

// What the user chose in the settings alert.
enum class AlertChoice { cancel, settings };

// The dialogs the permission page raises, built apart from being shown so
// that their texts and buttons can be looked at without a user to answer.
class OnboardingDialogs {
  Q_DECLARE_TR_FUNCTIONS(OnboardingDialogs)

 public:
  // "Allow Tempello to use the camera?" and the like, with "Don't Allow" and
  // "Allow" (the default), in that order.
  static std::unique_ptr<QMessageBox> makeConsentDialog(permissions::Permission permission, QWidget* parent);
  // Shows the consent dialog and waits: true when the user allows.
  static bool askConsent(permissions::Permission permission, QWidget* parent);

  // Access is missing: "Cancel", then "Settings" (which opens the
  // application's own permissions dialog).
  static std::unique_ptr<QMessageBox> makeSettingsAlert(QWidget* parent);
  static AlertChoice presentSettingsAlert(QWidget* parent);
};

}  // namespace tempello::onboarding
