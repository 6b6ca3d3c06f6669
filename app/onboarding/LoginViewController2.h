#pragma once

#include "platform/account/AccountClient.h"

#include <QUrl>
#include <QWidget>

#include <memory>

class QFrame;
class QLabel;
class QPushButton;

namespace tempello {
class IconButton;
}

namespace tempello::system {
class ExternalOpener;
}

namespace tempello::onboarding {

class ArtworkView;

// The sign-in page of "Subscribe to our newsletter", pushed over the
// settings: artwork, the logo, a bordered box with the invitation and the
// sign-in button, and the privacy note with its link under the box (no link
// while no privacy policy is set).
//
// The sign-in happens in the user's browser (the account's provider), and the
// user record is written once the provider's token verifies. Once the
// provider has authorised a sign-in the button stays disabled for the life of
// the page, whatever follows; a cancelled or failed browser step leaves it as
// it was. A new tap while the browser is open starts a new sign-in in place of
// the first. Failures after the browser reach the console only. Main thread.
class LoginViewController2 final : public QWidget {
  Q_OBJECT

 public:
  LoginViewController2(account::AccountClient& account, system::ExternalOpener& opener, QUrl privacyPolicy,
                       QWidget* parent);
  ~LoginViewController2() override;

  QPushButton* signInButton() const { return signInButton_; }
  QPushButton* privacyButton() const { return privacyButton_; }
  IconButton* backButton() const { return backButton_; }
  ArtworkView* backgroundImage() const { return backgroundImage_; }
  ArtworkView* logoImage() const { return logoImage_; }
  QFrame* descriptionView() const { return descriptionView_; }
  // Whether a sign-in waits on the browser.
  bool signingIn() const { return signIn_ != nullptr; }

  void didTapSignInButton();
  void didTapProvacyPolicy();

 signals:
  void backRequested();
  // The user record is written: the settings should close, back to the camera.
  void signedIn();

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void buildInterface();
  void layOut();
  void signInEnded(const account::BrowserSignIn::Outcome& outcome);

  account::AccountClient& account_;
  system::ExternalOpener& opener_;
  const QUrl privacyPolicy_;
  std::unique_ptr<account::BrowserSignIn> signIn_;

  ArtworkView* backgroundImage_ = nullptr;
  ArtworkView* logoImage_ = nullptr;
  IconButton* backButton_ = nullptr;
  QFrame* descriptionView_ = nullptr;
  QLabel* titleLabel_ = nullptr;
  QLabel* descriptionLabel_ = nullptr;
  QPushButton* signInButton_ = nullptr;
  QLabel* privacyLabel_ = nullptr;
  QPushButton* privacyButton_ = nullptr;
};

}  // namespace tempello::onboarding
