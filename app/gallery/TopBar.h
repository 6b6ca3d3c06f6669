#pragma once

#include <QWidget>

class QPushButton;
class QToolButton;

namespace tempello::gallery {

// The gallery's top bar: "Select" (or "Cancel") on the leading side and the
// camera button on the trailing side, both 5 above the bar's bottom, on a dark
// grey rounded bar.
class TopBar final : public QWidget {
  Q_OBJECT

 public:
  explicit TopBar(QWidget* parent = nullptr);

  QPushButton* selectLabel() const { return selectLabel_; }
  QToolButton* toCameraButton() const { return toCameraButton_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  QPushButton* selectLabel_;
  QToolButton* toCameraButton_;
};

}  // namespace tempello::gallery
