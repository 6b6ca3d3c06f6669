#include "app/settings/SettingsHeaders.h"

#include "app/kit/Colors.h"
#include "app/kit/Fonts.h"
#include "app/kit/IconWidgets.h"
#include "app/settings/Links.h"

#include <QLabel>

namespace tempello::settings {

namespace {

constexpr int kLeadingInset = 20;

QLabel* sectionTitle(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setFont(systemFont(20, QFont::Light));
  QPalette colors = label->palette();
  colors.setColor(QPalette::WindowText, toQColor(HVRawColors::accent));
  label->setPalette(colors);
  return label;
}

}  // namespace

HeaderView::HeaderView(const QString& title, QWidget* parent) : QWidget(parent), headerTitle_(sectionTitle(title, this)) {}

void HeaderView::resizeEvent(QResizeEvent*) {
  headerTitle_->setGeometry(kLeadingInset, 0, std::max(0, width() - kLeadingInset), height());
}

MainHeaderView::MainHeaderView(QWidget* parent)
    : QWidget(parent),
      tutorialImageView_(new IconButton(QStringLiteral("STBanner"), std::nullopt, tr("Time-lapse guide"), this)),
      headerTitle_(sectionTitle(tr("Settings"), this)) {
  connect(tutorialImageView_, &QAbstractButton::clicked, this, &MainHeaderView::bannerTapped);
}

void MainHeaderView::setBannerLinked(bool linked) {
  tutorialImageView_->setEnabled(linked);
  tutorialImageView_->setCursor(linked ? Qt::PointingHandCursor : Qt::ArrowCursor);
  tutorialImageView_->setToolTip(linked ? tutorialImageView_->accessibleName() : QString());
}

void MainHeaderView::resizeEvent(QResizeEvent*) {
  constexpr int kBannerTop = 30, kBannerHeight = 100, kTitleGap = 30;
  tutorialImageView_->setGeometry(kLeadingInset, kBannerTop, std::max(0, width() - 2 * kLeadingInset), kBannerHeight);
  const int titleTop = kBannerTop + kBannerHeight + kTitleGap;
  headerTitle_->setGeometry(kLeadingInset, titleTop, std::max(0, width() - kLeadingInset),
                            headerTitle_->sizeHint().height());
}

FooterView::FooterView(std::span<const SocialPage> pages, const AppVersion& version, QWidget* parent)
    : QWidget(parent),
      imageViewLogo_(new IconView(QStringLiteral("logoFullSettings"), std::nullopt, this)),
      versionLabel_(new QLabel(versionText(version), this)) {
  for (const SocialPage& page : pages) {
    auto* button = new IconButton(page.icon, std::nullopt, page.network, this);
    const int index = static_cast<int>(socialButtons_.size());
    connect(button, &QAbstractButton::clicked, this, [this, index] { emit socialPageTapped(index); });
    socialButtons_.push_back(button);
  }
  versionLabel_->setFont(systemFont(14, QFont::Light));
  versionLabel_->setAlignment(Qt::AlignCenter);
  QPalette colors = versionLabel_->palette();
  colors.setColor(QPalette::WindowText, QColor(Qt::lightGray));
  versionLabel_->setPalette(colors);
}

QString FooterView::versionText(const AppVersion& version) {
  if (version.shortVersion.isEmpty()) return tr("App Version - ");
  return tr("App Version %1").arg(version.text());
}

void FooterView::resizeEvent(QResizeEvent*) {
  constexpr int kRowInset = 50, kRowTop = 30, kRowHeight = 25;
  constexpr int kLogoGap = 30, kLogoWidth = 158, kLogoHeight = 63, kVersionGap = 15;
  // The buttons fill the row equally.
  const int rowWidth = std::max(0, width() - 2 * kRowInset);
  const int count = static_cast<int>(socialButtons_.size());
  for (int i = 0; i < count; ++i) {
    const int left = kRowInset + rowWidth * i / count;
    const int right = kRowInset + rowWidth * (i + 1) / count;
    socialButtons_[static_cast<std::size_t>(i)]->setGeometry(left, kRowTop, right - left, kRowHeight);
  }
  const int logoTop = kRowTop + kRowHeight + kLogoGap;
  const int logoWidth = std::min(kLogoWidth, width());
  imageViewLogo_->setGeometry((width() - logoWidth) / 2, logoTop, logoWidth, kLogoHeight);
  versionLabel_->setGeometry(0, logoTop + kLogoHeight + kVersionGap, width(), versionLabel_->sizeHint().height());
}

}  // namespace tempello::settings
