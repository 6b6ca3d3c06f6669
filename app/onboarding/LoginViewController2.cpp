#include "app/onboarding/LoginViewController2.h"

#include "app/kit/Colors.h"
#include "app/kit/Fonts.h"
#include "app/kit/IconWidgets.h"
#include "app/model/Palette.h"
#include "app/onboarding/ArtworkView.h"
#include "app/onboarding/PageStyle.h"
#include "platform/base/Log.h"
#include "platform/system/ExternalOpener.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>

namespace tempello::onboarding {

namespace {

using Outcome = account::BrowserSignIn::Outcome;

// The page's measures, in points. In a narrow window the box keeps
// kSideMargin from the sides and grows downwards to hold its wrapped texts.
constexpr int kSideMargin = 10;
constexpr int kBoxWidth = 366;
constexpr int kBoxHeight = 260;
constexpr int kBoxCentreAboveMiddle = 50;
constexpr int kTitleInset = 10;
constexpr int kInset = 20;
constexpr int kButtonGap = 30;
constexpr int kButtonHeight = 38;
constexpr int kPrivacyWidth = 300;
constexpr int kPrivacyButtonGap = 5;
constexpr QRect kBackButton(10, 10, 26, 26);

QString signInTitle() { return LoginViewController2::tr("Sign in"); }

}  // namespace

LoginViewController2::LoginViewController2(account::AccountClient& account, system::ExternalOpener& opener,
                                           QUrl privacyPolicy, QWidget* parent)
    : QWidget(parent), account_(account), opener_(opener), privacyPolicy_(std::move(privacyPolicy)) {
  buildInterface();
}

LoginViewController2::~LoginViewController2() = default;

void LoginViewController2::buildInterface() {
  setWindowTitle(tr("Subscribe to our newsletter"));
  QPalette dark = palette();
  dark.setColor(QPalette::Window, Qt::black);
  setPalette(dark);
  setAutoFillBackground(true);
  const QColor secondary = toQColor(HVRawColors::mutedAccent);

  backgroundImage_ = new ArtworkView(QStringLiteral("intro_view2"), ArtworkView::Mode::aspectFill, this);
  logoImage_ = new ArtworkView(QStringLiteral("logo"), ArtworkView::Mode::aspectFit, this);
  backButton_ = new IconButton(QStringLiteral("chevron.backward"), toQColor(HVRawColors::white), tr("Settings"), this);
  connect(backButton_, &QAbstractButton::clicked, this, &LoginViewController2::backRequested);

  descriptionView_ = new QFrame(this);
  descriptionView_->setObjectName(QStringLiteral("descriptionView"));
  descriptionView_->setStyleSheet(
      QStringLiteral("#descriptionView { background: transparent; border: 1px solid %1; border-radius: 20px; }")
          .arg(secondary.name()));

  titleLabel_ = new QLabel(tr("Sign in to join the Tempello newsletter"), descriptionView_);
  titleLabel_->setFont(monospaced(18, QFont::Medium));
  titleLabel_->setAlignment(Qt::AlignCenter);
  titleLabel_->setWordWrap(true);
  setTextColour(titleLabel_, toQColor(HVRawColors::accent));

  descriptionLabel_ = new QLabel(
      tr("Get access to exclusive discounts on our products, pro tips and news on future updates."), descriptionView_);
  descriptionLabel_->setFont(monospaced(15, QFont::Light));
  descriptionLabel_->setAlignment(Qt::AlignCenter);
  descriptionLabel_->setWordWrap(true);
  setTextColour(descriptionLabel_, toQColor(HVRawColors::white));

  signInButton_ = new QPushButton(signInTitle(), descriptionView_);
  signInButton_->setFont(systemFont(16, QFont::Medium));
  signInButton_->setCursor(Qt::PointingHandCursor);
  signInButton_->setStyleSheet(QStringLiteral(
      "QPushButton { background-color: white; color: black; border: none; border-radius: 6px; }"
      "QPushButton:pressed { background-color: rgb(220, 220, 220); }"
      "QPushButton:disabled { background-color: rgb(150, 150, 150); color: rgb(60, 60, 60); }"));
  connect(signInButton_, &QPushButton::clicked, this, &LoginViewController2::didTapSignInButton);

  privacyLabel_ = new QLabel(tr("Your name and e-mail address are used only to send you the newsletter. You can "
                                "delete your account at any time in the settings."),
                             this);
  privacyLabel_->setFont(systemFont(13, QFont::Light));
  privacyLabel_->setAlignment(Qt::AlignCenter);
  privacyLabel_->setWordWrap(true);
  setTextColour(privacyLabel_, secondary);

  privacyButton_ = new QPushButton(tr("Privacy Policy"), this);
  QFont underlined = systemFont(13, QFont::Light);
  underlined.setUnderline(true);
  privacyButton_->setFont(underlined);
  privacyButton_->setFlat(true);
  privacyButton_->setCursor(Qt::PointingHandCursor);
  privacyButton_->setStyleSheet(
      QStringLiteral("QPushButton { background: transparent; border: none; color: %1; }").arg(secondary.name()));
  connect(privacyButton_, &QPushButton::clicked, this, &LoginViewController2::didTapProvacyPolicy);
  privacyButton_->setVisible(!privacyPolicy_.isEmpty());
}

void LoginViewController2::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  backgroundImage_->setArtwork(width() < height() ? QStringLiteral("intro_view2")
                                                  : QStringLiteral("intro_view2_landscape"));
  layOut();
}

void LoginViewController2::layOut() {
  const int middleX = width() / 2;
  backgroundImage_->setGeometry(rect());
  backButton_->setGeometry(kBackButton);

  const int boxWidth = std::min(kBoxWidth, width() - 2 * kSideMargin);
  const int titleWidth = boxWidth - 2 * kTitleInset;
  const int titleHeight = titleLabel_->heightForWidth(titleWidth);
  titleLabel_->setGeometry(kTitleInset, kInset, titleWidth, titleHeight);
  const int inner = boxWidth - 2 * kInset;
  const int descriptionTop = kInset + titleHeight + kInset;
  const int descriptionHeight = descriptionLabel_->heightForWidth(inner);
  descriptionLabel_->setGeometry(kInset, descriptionTop, inner, descriptionHeight);
  const int buttonTop = descriptionTop + descriptionHeight + kButtonGap;
  signInButton_->setGeometry(kInset, buttonTop, inner, kButtonHeight);
  const int boxHeight = std::max(kBoxHeight, buttonTop + kButtonHeight + kInset);
  const int boxTop = std::max(kSideMargin, height() / 2 - kBoxCentreAboveMiddle - kBoxHeight / 2);
  descriptionView_->setGeometry(middleX - boxWidth / 2, boxTop, boxWidth, boxHeight);

  const QRect logo = logoFrame(size(), boxTop);
  logoImage_->setGeometry(logo);
  logoImage_->setVisible(!logo.isEmpty());

  const int privacyWidth = std::min(kPrivacyWidth, width() - 2 * kSideMargin);
  const int privacyTop = boxTop + boxHeight + kInset;
  const int privacyHeight = privacyLabel_->heightForWidth(privacyWidth);
  privacyLabel_->setGeometry(middleX - privacyWidth / 2, privacyTop, privacyWidth, privacyHeight);
  const QSize link = privacyButton_->sizeHint();
  privacyButton_->setGeometry(middleX - link.width() / 2, privacyTop + privacyHeight + kPrivacyButtonGap,
                              link.width(), link.height());
}

void LoginViewController2::didTapSignInButton() {
  // A sign-in already waiting on the browser is dropped: its answer would
  // carry the nonce of a request the page no longer makes.
  signIn_ = account_.signIn(account::BrowserSignIn::Purpose::signIn,
                            [this](const Outcome& outcome) { signInEnded(outcome); });
  if (!signIn_) return;
  signInButton_->setText(tr("Continue in your browser…"));
  signIn_->start();
}

void LoginViewController2::signInEnded(const Outcome& outcome) {
  signIn_.reset();
  if (outcome.authorised()) {
    signInButton_->setEnabled(false);
    signInButton_->setText(outcome.kind == Outcome::Kind::written ? tr("Signed in") : tr("Sign-in failed"));
  } else {
    signInButton_->setText(signInTitle());
  }
  if (outcome.kind == Outcome::Kind::written) emit signedIn();
}

void LoginViewController2::didTapProvacyPolicy() {
  if (!opener_.openUrl(privacyPolicy_)) logLine("Account: no browser opened " + privacyPolicy_.toString().toStdString());
}

}  // namespace tempello::onboarding
