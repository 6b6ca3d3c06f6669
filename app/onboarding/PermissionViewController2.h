#pragma once

#include "app/onboarding/OnboardingDialogs.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/permissions/Permissions.h"

#include <QLabel>
#include <QPushButton>
#include <QWidget>
#include <filesystem>
#include <functional>

class QFrame;
class QGraphicsOpacityEffect;

namespace tempello::onboarding {

class ArtworkView;
class PermissionCell2;

// What the permission page works with.
struct OnboardingServices {
  permissions::Permissions& permissions;
  UserDefaults& defaults;  // backupOn: whether recovered movies are moved or copied
  std::filesystem::path documents;  // where interrupted captures wait to be stored
};

// The first-run page, the window's root while the camera or the video library
// may not be used: a box with one row per permission (tap to ask), and
// "Continue", which asks the shell for the camera screen once both are granted.
// The page keeps nothing: it reads the permissions afresh whenever it builds
// its rows or comes on screen. Limited library access is not enough; the page
// says so under the box, and the gallery row then raises the settings alert,
// whose permissions dialog allows full access. Return and Enter press
// "Continue". In a narrow or low window the box and the button keep clear of
// the sides and of each other, and the logo shrinks or goes.
//
// Answers to requests arrive on other threads; every change they cause, and
// every settings alert, is posted to the main queue. Once the library is
// granted here, the movies of captures interrupted before are stored, on a
// worker thread.
class PermissionViewController2 final : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kGalleryRow = 0;
  static constexpr int kCameraRow = 1;

  explicit PermissionViewController2(OnboardingServices services, QWidget* parent = nullptr);

  // What the page asks the user through; the real dialogs unless replaced
  // (tests answer for the user). The consent dialog; the settings alert; and
  // the application's permissions dialog, which "Settings" opens.
  std::function<bool(permissions::Permission)> consentPrompt;
  std::function<AlertChoice()> settingsAlert;
  std::function<void()> openPermissionsDialog;

  // The rows take taps themselves; these are what they and the button do.
  void didTapRow(int row);
  void didTapMainButton();

  PermissionCell2* cell(int row) const;
  QPushButton* continueButton() const { return continueButton_; }
  qreal continueOpacity() const;
  QFrame* descriptionView() const { return descriptionView_; }
  QLabel* titleLabel() const { return titleLabel_; }
  QLabel* descriptionLabel() const { return descriptionLabel_; }
  QWidget* logoImage() const;
  // "Tempello needs full access to your videos folder; ...", shown while the
  // library's access is limited.
  QLabel* limitedAccessLabel() const { return limitedAccessLabel_; }

 signals:
  // Both permissions are granted and the user tapped "Continue": the shell
  // shows the camera screen.
  void continueRequested();

 protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void buildInterface();
  void layOut();
  // Lays the box's contents out at `boxWidth`; answers the box's height.
  int layOutBox(int boxWidth);
  // Reads the permissions afresh and shows them: rows, ticks, "Continue" and
  // the note about limited access.
  void refresh();
  void setContinueEnabled(bool enabled);
  void libraryAnswered(permissions::AuthorizationStatus status);
  void cameraAnswered(permissions::AuthorizationStatus status);
  void postSettingsAlert();
  void presentSettingsAlert();
  void storeInterruptedCaptures();

  OnboardingServices services_;
  ArtworkView* imageView_;
  ArtworkView* logoImage_;
  QFrame* descriptionView_;
  QLabel* titleLabel_;
  QLabel* descriptionLabel_;
  QWidget* tableView_;
  PermissionCell2* cells_[2];
  QLabel* limitedAccessLabel_;
  QPushButton* continueButton_;
  QGraphicsOpacityEffect* continueOpacity_;
};

}  // namespace tempello::onboarding
