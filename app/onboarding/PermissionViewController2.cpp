#include "app/onboarding/PermissionViewController2.h"

#include "app/kit/Colors.h"
#include "app/model/Palette.h"
#include "app/onboarding/ArtworkView.h"
#include "app/onboarding/PageStyle.h"
#include "app/onboarding/PermissionCell2.h"
#include "app/onboarding/PermissionsDialog.h"
#include "app/recording/InterruptedCaptures.h"
#include "platform/dispatch/DispatchQueue.h"

#include <QFrame>
#include <QGraphicsOpacityEffect>
#include <QKeyEvent>
#include <QPointer>

namespace tempello::onboarding {

namespace {

using permissions::AuthorizationStatus;
using permissions::Permission;

// The page's measures, in points. In a narrow window the box and "Continue"
// keep kSideMargin from the sides; in a low one "Continue" comes down to
// kLowMargin above the bottom and the box moves up to stay clear of it.
constexpr int kBoxWidth = 366;
constexpr int kBoxHeight = 284;
constexpr int kBoxCentreBelowMiddle = 60;
constexpr int kInset = 20;
constexpr int kTableHeight = 100;
constexpr int kNoteGap = 16;
constexpr int kContinueWidth = 355;
constexpr int kContinueHeight = 55;
constexpr int kContinueAboveBottom = 50;
constexpr int kSideMargin = 10;
constexpr int kLowMargin = 16;

}  // namespace

PermissionViewController2::PermissionViewController2(OnboardingServices services, QWidget* parent)
    : QWidget(parent), services_(std::move(services)) {
  consentPrompt = [this](Permission permission) { return OnboardingDialogs::askConsent(permission, this); };
  settingsAlert = [this] { return OnboardingDialogs::presentSettingsAlert(this); };
  openPermissionsDialog = [this] {
    PermissionsDialog dialog(services_.permissions, this);
    dialog.exec();
  };
  setFocusPolicy(Qt::ClickFocus);
  buildInterface();
  refresh();
}

void PermissionViewController2::buildInterface() {
  setWindowTitle(tr("Permissions"));
  QPalette dark = palette();
  dark.setColor(QPalette::Window, Qt::black);
  dark.setColor(QPalette::WindowText, toQColor(HVRawColors::white));
  setPalette(dark);
  setAutoFillBackground(true);

  imageView_ = new ArtworkView(QStringLiteral("access"), ArtworkView::Mode::aspectFill, this);
  logoImage_ = new ArtworkView(QStringLiteral("logo"), ArtworkView::Mode::aspectFit, this);

  descriptionView_ = new QFrame(this);
  descriptionView_->setObjectName(QStringLiteral("descriptionView"));
  descriptionView_->setStyleSheet(QStringLiteral(
      "#descriptionView { background: transparent; border: 1px solid rgb(128, 128, 128); border-radius: 20px; }"));

  titleLabel_ = new QLabel(tr("Permissions"), descriptionView_);
  titleLabel_->setFont(monospaced(22, QFont::Medium));
  titleLabel_->setAlignment(Qt::AlignCenter);
  setTextColour(titleLabel_, toQColor(HVRawColors::accent));

  descriptionLabel_ = new QLabel(tr("To get started, Tempello needs your permissions:"), descriptionView_);
  descriptionLabel_->setFont(monospaced(16, QFont::Light));
  descriptionLabel_->setAlignment(Qt::AlignCenter);
  descriptionLabel_->setWordWrap(true);
  setTextColour(descriptionLabel_, toQColor(HVRawColors::white));

  tableView_ = new QWidget(descriptionView_);
  const QString titles[] = {tr("Gallery"), tr("Camera")};
  const QString symbols[] = {QStringLiteral("photo.on.rectangle"), QStringLiteral("camera")};
  for (int row : {kGalleryRow, kCameraRow}) {
    auto* cell = new PermissionCell2(tableView_);
    QFont font = cell->textLabel()->font();
    font.setPixelSize(17);
    cell->textLabel()->setFont(font);
    cell->setRow(titles[row], symbols[row]);
    connect(cell, &PermissionCell2::tapped, this, [this, row] { didTapRow(row); });
    cells_[row] = cell;
  }

  limitedAccessLabel_ = new QLabel(
      tr("Tempello needs full access to your videos folder; limited access is not enough. Tap Gallery to allow it."),
      this);
  limitedAccessLabel_->setFont(monospaced(14, QFont::Light));
  limitedAccessLabel_->setAlignment(Qt::AlignCenter);
  limitedAccessLabel_->setWordWrap(true);
  setTextColour(limitedAccessLabel_, toQColor(HVRawColors::white));

  continueButton_ = new QPushButton(tr("Continue"), this);
  continueButton_->setFont(monospaced(20, QFont::DemiBold));
  continueButton_->setStyleSheet(QStringLiteral(
      "QPushButton { background-color: rgba(55, 167, 128, 204); color: white; border: none; border-radius: 15px; }"
      "QPushButton:pressed, QPushButton:disabled { color: rgb(170, 170, 170); }"));
  continueOpacity_ = new QGraphicsOpacityEffect(continueButton_);
  continueButton_->setGraphicsEffect(continueOpacity_);
  connect(continueButton_, &QPushButton::clicked, this, &PermissionViewController2::didTapMainButton);
}

PermissionCell2* PermissionViewController2::cell(int row) const { return cells_[row]; }

QWidget* PermissionViewController2::logoImage() const { return logoImage_; }

qreal PermissionViewController2::continueOpacity() const { return continueOpacity_->opacity(); }

void PermissionViewController2::refresh() {
  const AuthorizationStatus library = services_.permissions.status(Permission::library);
  const AuthorizationStatus camera = services_.permissions.status(Permission::camera);
  // The gallery comes first: the camera row takes taps once the library is granted.
  cells_[kGalleryRow]->setTickShown(library != AuthorizationStatus::notDetermined &&
                                    library != AuthorizationStatus::denied);
  cells_[kCameraRow]->setActive(library == AuthorizationStatus::authorized);
  cells_[kCameraRow]->setTickShown(camera == AuthorizationStatus::authorized);
  setContinueEnabled(library == AuthorizationStatus::authorized && camera == AuthorizationStatus::authorized);
  limitedAccessLabel_->setVisible(library == AuthorizationStatus::limited);
  layOut();
}

void PermissionViewController2::setContinueEnabled(bool enabled) {
  continueButton_->setEnabled(enabled);
  continueOpacity_->setOpacity(enabled ? 1.0 : 0.5);
}

void PermissionViewController2::didTapRow(int row) {
  const Permission permission = row == kGalleryRow ? Permission::library : Permission::camera;
  const AuthorizationStatus status = services_.permissions.status(permission);
  // Limited library access is widened where a denial is undone: through the
  // settings alert's permissions dialog.
  if (status == AuthorizationStatus::denied || status == AuthorizationStatus::limited) {
    postSettingsAlert();
    return;
  }
  // Restricted or granted: there is nothing to ask.
  if (status != AuthorizationStatus::notDetermined) return;
  // The answer may come on any thread, after the page is gone.
  QPointer<PermissionViewController2> page(this);
  services_.permissions.requestAccess(permission, consentPrompt, [page, row](AuthorizationStatus answer) {
    dispatch::asyncMain([page, row, answer] {
      if (!page) return;
      if (row == kGalleryRow)
        page->libraryAnswered(answer);
      else
        page->cameraAnswered(answer);
    });
  });
}

void PermissionViewController2::libraryAnswered(AuthorizationStatus status) {
  if (status != AuthorizationStatus::authorized) {
    postSettingsAlert();
    return;
  }
  cells_[kCameraRow]->setActive(true);
  cells_[kGalleryRow]->setTickShown(true);
  storeInterruptedCaptures();
}

void PermissionViewController2::cameraAnswered(AuthorizationStatus status) {
  if (status != AuthorizationStatus::authorized) {
    postSettingsAlert();
    return;
  }
  cells_[kCameraRow]->setTickShown(true);
  setContinueEnabled(true);
}

void PermissionViewController2::didTapMainButton() {
  const bool granted =
      services_.permissions.status(Permission::library) == AuthorizationStatus::authorized &&
      services_.permissions.status(Permission::camera) == AuthorizationStatus::authorized;
  if (granted)
    emit continueRequested();
  else
    postSettingsAlert();
}

void PermissionViewController2::postSettingsAlert() {
  QMetaObject::invokeMethod(this, &PermissionViewController2::presentSettingsAlert, Qt::QueuedConnection);
}

void PermissionViewController2::presentSettingsAlert() {
  if (settingsAlert() != AlertChoice::settings) return;
  const bool libraryWasGranted =
      services_.permissions.status(Permission::library) == AuthorizationStatus::authorized;
  openPermissionsDialog();
  refresh();
  if (!libraryWasGranted && services_.permissions.status(Permission::library) == AuthorizationStatus::authorized)
    storeInterruptedCaptures();
}

void PermissionViewController2::storeInterruptedCaptures() {
  const bool moveFile = !services_.defaults.boolForKey(UserDefaults::kBackupOn);
  dispatch::asyncGlobal(dispatch::QoS::utility, [&library = services_.permissions.library(),
                                                  documents = services_.documents, moveFile] {
    tempello::storeInterruptedCaptures(library, documents, moveFile);
  });
}

void PermissionViewController2::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  refresh();
  // Return and Enter reach the page wherever the user clicked.
  setFocus();
}

void PermissionViewController2::keyPressEvent(QKeyEvent* event) {
  const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
  if (plain && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
    // As a tap: a disabled "Continue" does nothing.
    if (continueButton_->isEnabled()) continueButton_->click();
    return;
  }
  QWidget::keyPressEvent(event);
}

void PermissionViewController2::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  layOut();
}

void PermissionViewController2::layOut() {
  const int middleX = width() / 2;
  const int boxWidth = std::min(kBoxWidth, width() - 2 * kSideMargin);
  const int boxHeight = layOutBox(boxWidth);
  const int noteHeight = limitedAccessLabel_->isHidden() ? 0 : limitedAccessLabel_->heightForWidth(boxWidth) + kNoteGap;

  // The box, the note under it and "Continue" below both, without overlapping.
  const int preferredBoxTop = height() / 2 + kBoxCentreBelowMiddle - boxHeight / 2;
  const auto lowestBoxBottom = [&](int continueAboveBottom) {
    return height() - continueAboveBottom - kContinueHeight - kNoteGap - noteHeight;
  };
  int continueAboveBottom = kContinueAboveBottom;
  if (preferredBoxTop + boxHeight > lowestBoxBottom(continueAboveBottom)) continueAboveBottom = kLowMargin;
  const int boxTop = std::max(kLowMargin, std::min(preferredBoxTop, lowestBoxBottom(continueAboveBottom) - boxHeight));
  descriptionView_->setGeometry(middleX - boxWidth / 2, boxTop, boxWidth, boxHeight);

  imageView_->setGeometry(rect());
  const QRect logo = logoFrame(size(), boxTop);
  logoImage_->setGeometry(logo);
  logoImage_->setVisible(!logo.isEmpty());

  limitedAccessLabel_->setGeometry(middleX - boxWidth / 2, boxTop + boxHeight + kNoteGap, boxWidth,
                                   limitedAccessLabel_->heightForWidth(boxWidth));
  const int continueWidth = std::min(kContinueWidth, width() - 2 * kSideMargin);
  continueButton_->setGeometry(middleX - continueWidth / 2, height() - continueAboveBottom - kContinueHeight,
                               continueWidth, kContinueHeight);
}

int PermissionViewController2::layOutBox(int boxWidth) {
  const int inner = boxWidth - 2 * kInset;
  const int titleHeight = titleLabel_->sizeHint().height();
  titleLabel_->setGeometry(0, kInset, boxWidth, titleHeight);
  const int descriptionTop = kInset + titleHeight + kInset;
  const int descriptionHeight = descriptionLabel_->heightForWidth(inner);
  descriptionLabel_->setGeometry(kInset, descriptionTop, inner, descriptionHeight);
  const int tableTop = descriptionTop + descriptionHeight + kInset;
  tableView_->setGeometry(kInset, tableTop, inner, kTableHeight);
  for (int row : {kGalleryRow, kCameraRow})
    cells_[row]->setGeometry(0, row * kTableHeight / 2, inner, kTableHeight / 2);
  // Description lines wrapped in a narrow box make it taller.
  return std::max(kBoxHeight, tableTop + kTableHeight + kInset);
}

}  // namespace tempello::onboarding
