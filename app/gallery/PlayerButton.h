#pragma once

#include "app/kit/TapTarget.h"

#include <QColor>
#include <QFont>
#include <QString>

namespace tempello::gallery {

// A button of the player: a tinted symbol or a title drawn in its frame, on a
// transparent tap area that reaches `margin` beyond the frame on every side.
class PlayerButton : public TapTarget {
  Q_OBJECT

 public:
  explicit PlayerButton(qreal margin = 0, QGraphicsItem* parent = nullptr);

  // The symbol is drawn aspect-fit in a square of `pointSize`, centred.
  void setSymbol(const QString& name, const QColor& tint, qreal pointSize);
  void setTitle(const QString& title, const QColor& color, const QFont& font);
  QString symbol() const { return symbol_; }
  QColor tint() const { return tint_; }
  QString title() const { return title_; }
  // The width the title needs.
  qreal titleWidth() const;

  // Where the symbol or title is drawn, in the parent's coordinates; the tap
  // area is this frame grown by the margin.
  void setFrame(const QRectF& frame);
  QRectF frame() const;

  void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

 private:
  QRectF drawnRect() const;

  qreal margin_;
  QString symbol_;
  qreal pointSize_ = 0;
  QString title_;
  QFont font_;
  QColor tint_ = Qt::white;
};

}  // namespace tempello::gallery
