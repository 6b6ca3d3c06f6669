#pragma once

#include <QWidget>

class QLabel;

namespace tempello {
class IconButton;
}

namespace tempello::settings {

// The bar over a settings screen: an opaque dark bar with the screen's title
// in white, centred, and up to one white symbol button on each side.
class NavigationBar : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kHeight = 44;

  NavigationBar(const QString& title, QWidget* parent);

  QString title() const;
  // The button on the leading (back) or trailing side, made once.
  IconButton* setLeadingButton(const QString& icon, const QString& accessibleName);
  IconButton* setTrailingButton(const QString& icon, const QString& accessibleName);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void place();

  QLabel* title_;
  IconButton* leading_ = nullptr;
  IconButton* trailing_ = nullptr;
};

}  // namespace tempello::settings
