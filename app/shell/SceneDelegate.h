#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>

namespace tempello {

class ViewController;

// The application's one window and its first screen, chosen once at start:
// the camera screen when the camera and the video library may be used,
// otherwise the permission page, whose "Continue" presents the camera screen
// over it. Closing the window while the camera records stops the capture and
// closes once its movie is stored (the camera screen's own rule).
class SceneDelegate : public QWidget {
  Q_OBJECT

 public:
  using MakeCamera = std::function<ViewController*(QWidget* parent)>;
  using MakePermissionPage = std::function<QWidget*(QWidget* parent, std::function<void()> continueToCamera)>;

  // `cameraFirst` from the permissions (or a screenshot's choice).
  SceneDelegate(bool cameraFirst, MakeCamera makeCamera, MakePermissionPage makePermissionPage);

  // The camera screen, once it is made.
  ViewController* camera() const;
  // The open intent: the window comes to the front, nothing else changes.
  void bringToFront();

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void presentCamera(bool animated);

  MakeCamera makeCamera_;
  QPointer<QWidget> root_;
  QPointer<ViewController> camera_;
};

}  // namespace tempello
