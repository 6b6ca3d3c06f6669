#pragma once

#include <QGraphicsWidget>
#include <QString>

namespace tempello {

// A notice over the preview while the camera cannot be used: what happened
// and what to do, white on a rounded, translucent panel. Hidden until set.
class HVCameraNoticeView : public QGraphicsWidget {
 public:
  explicit HVCameraNoticeView(QGraphicsItem* parent = nullptr);

  // Shows the notice; an empty text hides it.
  void setText(const QString& text);
  QString text() const { return text_; }

  void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

 private:
  QString text_;
};

}  // namespace tempello
