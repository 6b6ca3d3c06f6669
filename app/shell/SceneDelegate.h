#pragma once

#include "app/shell/ActivationRequest.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

namespace tempello {

namespace shell {
class InterruptSignal;
}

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
  ~SceneDelegate() override;

  // The camera screen, once it is made.
  ViewController* camera() const;
  // The open intent: the window comes to the front with the startup
  // notification of the start that asked, nothing else changes.
  void bringToFront(const shell::ActivationRequest& request);
  // SIGTERM and SIGINT: the window closes as the user would close it, and a
  // capture stores its movie first. While it waits for that movie, a further
  // interrupt only says so on the console (closing again would not wait).
  void interrupt();
  // From now on, for the window's life, SIGTERM and SIGINT call interrupt().
  void endOnInterruptSignals();

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void presentCamera(bool animated);

  MakeCamera makeCamera_;
  QPointer<QWidget> root_;
  QPointer<ViewController> camera_;
  std::unique_ptr<shell::InterruptSignal> interruptSignal_;
  // A close was put off until the capture's movie is stored.
  bool waitingForMovie_ = false;
};

}  // namespace tempello
