#pragma once

#include <QObject>
#include <QSize>

namespace tempello {

// Orientations a window of the application may take, as a mask.
enum InterfaceOrientationMask : int {
  portrait = 2,
  landscapeLeft = 8,
  landscapeRight = 16,
  // Upside down (4) is never allowed.
  portraitAndLandscape = portrait | landscapeLeft | landscapeRight,  // 26
};

// The application's delegate: what every screen of the run shares. Here that
// is the orientation policy: portrait only, except while the gallery or the
// settings are presented, which allow landscape too. On a desktop window the
// policy decides the layout a screen takes when the window is wider than
// tall. Main thread only; nothing is kept between runs.
class AppDelegate : public QObject {
  Q_OBJECT

 public:
  static AppDelegate& shared();

  int restrictOrientation() const { return restrictOrientation_; }
  void setRestrictOrientation(int mask);
  // Whether a screen in a window of that size lays itself out in landscape.
  bool landscapeLayout(QSize window) const;

 signals:
  void restrictOrientationChanged(int mask);

 private:
  int restrictOrientation_ = InterfaceOrientationMask::portrait;
};

}  // namespace tempello
