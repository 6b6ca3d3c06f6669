#include "app/settings/SettingsNavigation.h"

#include "app/settings/AppVersion.h"
#include "app/settings/HVSettingsMainViewController.h"
#include "app/settings/HVVideoOptionsViewController.h"
#include "app/settings/Links.h"
#include "platform/defaults/UserDefaults.h"

#include <QPropertyAnimation>
#include <QSysInfo>

namespace tempello::settings {

namespace {
constexpr int kSlideMilliseconds = 300;
}

SettingsNavigation::SettingsNavigation(system::ExternalOpener& opener, UserDefaults& defaults, QWidget* parent)
    : QStackedWidget(parent),
      defaults_(defaults),
      settings_(new HVSettingsMainViewController(opener, Links::load(defaults), AppVersion::current(),
                                                 QSysInfo::prettyProductName(), this)) {
  addWidget(settings_);
  connect(settings_, &HVSettingsMainViewController::videoOptionsRequested, this, [this] { pushVideoOptions(true); });
  connect(settings_, &HVSettingsMainViewController::dismissRequested, this, &SettingsNavigation::dismiss);
  connect(settings_, &HVSettingsMainViewController::accountRequested, this, &SettingsNavigation::accountRequested);
  connect(settings_, &HVSettingsMainViewController::accountDeletionRequested, this,
          &SettingsNavigation::accountDeletionRequested);
}

HVVideoOptionsViewController* SettingsNavigation::videoOptions() const { return videoOptions_; }

void SettingsNavigation::pushVideoOptions(bool animated) {
  if (videoOptions_) return;
  videoOptions_ = new HVVideoOptionsViewController(defaults_, this);
  connect(videoOptions_, &HVVideoOptionsViewController::backRequested, this, [this] { popVideoOptions(true); });
  addWidget(videoOptions_);
  setCurrentWidget(videoOptions_);
  if (animated) slide(videoOptions_, QPoint(width(), 0), QPoint(0, 0), {});
}

void SettingsNavigation::popVideoOptions(bool animated) {
  if (!videoOptions_) return;
  QPointer<HVVideoOptionsViewController> leaving = videoOptions_;
  videoOptions_ = nullptr;
  const auto remove = [this, leaving] {
    if (!leaving) return;
    removeWidget(leaving);
    leaving->deleteLater();
    setCurrentWidget(settings_);
  };
  if (animated) {
    slide(leaving, QPoint(0, 0), QPoint(width(), 0), remove);
  } else {
    remove();
  }
}

void SettingsNavigation::present() {
  show();
  raise();
  slide(this, QPoint(0, height()), QPoint(0, 0), {});
}

void SettingsNavigation::dismiss() { slide(this, QPoint(0, 0), QPoint(0, height()), [this] { emit closed(); }); }

void SettingsNavigation::finishAnimations() {
  if (slide_) slide_->setCurrentTime(slide_->duration());
}

void SettingsNavigation::slide(QWidget* moving, QPoint from, QPoint to, std::function<void()> finished) {
  finishAnimations();
  auto* animation = new QPropertyAnimation(moving, "pos", this);
  animation->setDuration(kSlideMilliseconds);
  animation->setEasingCurve(QEasingCurve::OutCubic);
  animation->setStartValue(from);
  animation->setEndValue(to);
  connect(animation, &QAbstractAnimation::finished, this, [finished = std::move(finished)] {
    if (finished) finished();
  });
  slide_ = animation;
  animation->start(QAbstractAnimation::DeleteWhenStopped);
}

}  // namespace tempello::settings
