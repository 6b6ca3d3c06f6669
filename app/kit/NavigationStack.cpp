#include "app/kit/NavigationStack.h"

#include <QPropertyAnimation>

namespace tempello {

namespace {

constexpr int kSlideMilliseconds = 300;

}  // namespace

NavigationStack::NavigationStack(QWidget* parent) : QStackedWidget(parent) {}

void NavigationStack::setRoot(QWidget* root) {
  root_ = root;
  insertWidget(0, root);
  setCurrentWidget(root);
}

void NavigationStack::push(QWidget* screen, bool animated) {
  if (pushed_) pushed_->deleteLater();
  pushed_ = screen;
  addWidget(screen);
  setCurrentWidget(screen);
  screen->setFocus();
  if (animated) slide(screen, QPoint(width(), 0), QPoint(0, 0), {});
}

void NavigationStack::pop(bool animated) {
  if (!pushed_) return;
  QPointer<QWidget> leaving = pushed_;
  pushed_ = nullptr;
  const auto remove = [this, leaving] {
    if (!leaving) return;
    removeWidget(leaving);
    leaving->deleteLater();
    setCurrentWidget(root_);
    root_->setFocus();
  };
  if (animated) {
    slide(leaving, QPoint(0, 0), QPoint(width(), 0), remove);
  } else {
    remove();
  }
}

void NavigationStack::present() {
  show();
  raise();
  slide(this, QPoint(0, height()), QPoint(0, 0), {});
}

void NavigationStack::dismiss() { slide(this, QPoint(0, 0), QPoint(0, height()), [this] { emit dismissed(); }); }

void NavigationStack::finishAnimations() {
  if (slide_) slide_->setCurrentTime(slide_->duration());
}

void NavigationStack::slide(QWidget* moving, QPoint from, QPoint to, std::function<void()> finished) {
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

}  // namespace tempello
