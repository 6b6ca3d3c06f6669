#pragma once

#include <QColor>
#include <QLabel>
#include <QWidget>

namespace tempello::onboarding {

// One row of the permission page: a symbol and a title on the left, and on the
// right a tick in the accent colour once the permission is granted. A row
// drawn grey ignores taps.
class PermissionCell2 final : public QWidget {
  Q_OBJECT

 public:
  static constexpr double kTickSide = 20;
  static constexpr double kTickTrailing = 20;

  explicit PermissionCell2(QWidget* parent = nullptr);

  // The row's title and its symbol (an icon name).
  void setRow(const QString& title, const QString& symbol);
  // White and taking taps, or grey and ignoring them.
  void setActive(bool active);
  bool isActive() const { return active_; }
  void setTickShown(bool shown);
  bool isTickShown() const { return !tickImageView_->isHidden(); }

  QColor textColor() const { return textColor_; }
  QLabel* textLabel() const { return textLabel_; }
  QLabel* tickImageView() const { return tickImageView_; }

 signals:
  void tapped();

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void drawSymbol();

  QLabel* imageView_;
  QLabel* textLabel_;
  QLabel* tickImageView_;
  QString symbol_;
  QColor textColor_;
  bool active_ = true;
};

}  // namespace tempello::onboarding
