#pragma once

#include <QWidget>

class QLabel;
class QToolButton;

namespace tempello::gallery {

// The gallery's bottom bar of selection mode: trash on the leading side,
// "Select Items" in the middle, share on the trailing side.
class BottomBar final : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kHeight = 75;

  explicit BottomBar(QWidget* parent = nullptr);

  QToolButton* trashButton() const { return trashButton_; }
  QLabel* selectItemsLabel() const { return selectItemsLabel_; }
  QToolButton* shareButton() const { return shareButton_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  QToolButton* trashButton_;
  QLabel* selectItemsLabel_;
  QToolButton* shareButton_;
};

}  // namespace tempello::gallery
