#pragma once

#include "app/settings/AppVersion.h"

#include <QWidget>

#include <span>
#include <vector>

class QLabel;

namespace tempello {
class IconButton;
class IconView;
}

namespace tempello::settings {

struct SocialPage;

// The header of "Discover our apps" and "Info and support": the section's
// title 20 from the leading edge, centred vertically, in the accent colour.
class HeaderView final : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kHeight = 50;
  HeaderView(const QString& title, QWidget* parent);
  QLabel* headerTitle() const { return headerTitle_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  QLabel* headerTitle_;
};

// The header of the first section: the banner (a tap says bannerTapped()) and
// the title "Settings" under it.
class MainHeaderView final : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kHeight = 200;
  explicit MainHeaderView(QWidget* parent);
  IconButton* tutorialImageView() const { return tutorialImageView_; }
  // Whether the banner leads anywhere: when not, it is a picture that takes no taps.
  void setBannerLinked(bool linked);
  QLabel* headerTitle() const { return headerTitle_; }

 signals:
  void bannerTapped();

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  IconButton* tutorialImageView_;
  QLabel* headerTitle_;
};

// The footer of the last section: the four social buttons in a row (a tap says
// socialPageTapped with the page's index), the maker's logo, and the version.
class FooterView final : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kHeight = 180;
  FooterView(std::span<const SocialPage> pages, const AppVersion& version, QWidget* parent);

  const std::vector<IconButton*>& socialButtons() const { return socialButtons_; }
  QLabel* versionLabel() const { return versionLabel_; }
  // "App Version 2.1 (7)", "App Version 2.1", or "App Version - " without a short version.
  static QString versionText(const AppVersion& version);

 signals:
  void socialPageTapped(int index);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  std::vector<IconButton*> socialButtons_;
  IconView* imageViewLogo_;
  QLabel* versionLabel_;
};

}  // namespace tempello::settings
