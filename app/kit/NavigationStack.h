#pragma once

#include <QPointer>
#include <QStackedWidget>
#include <functional>

class QPropertyAnimation;

namespace tempello {

// Screens presented over another screen, at its full size: a root screen and
// at most one screen pushed over it. Pushing slides the new screen in from the
// right and popping slides it out; presenting slides the whole stack up from
// the bottom, dismissing slides it down and then says dismissed().
class NavigationStack : public QStackedWidget {
  Q_OBJECT

 public:
  explicit NavigationStack(QWidget* parent);

  void present();
  void dismiss();
  // Plays a running slide to its end at once.
  void finishAnimations();

 signals:
  void dismissed();

 protected:
  void setRoot(QWidget* root);
  QWidget* root() const { return root_; }
  // Shows `screen` over the root, in place of a screen pushed before.
  void push(QWidget* screen, bool animated);
  // Back to the root; the pushed screen is deleted.
  void pop(bool animated);
  QWidget* pushed() const { return pushed_; }

 private:
  void slide(QWidget* moving, QPoint from, QPoint to, std::function<void()> finished);

  QWidget* root_ = nullptr;
  QPointer<QWidget> pushed_;
  QPointer<QPropertyAnimation> slide_;
};

}  // namespace tempello
