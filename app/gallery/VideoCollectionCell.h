#pragma once

#include <QStyledItemDelegate>

namespace tempello::gallery {

// Draws one cell of the gallery grid: the thumbnail filling the square (a dark
// square while it is made, "Cannot play" when the movie cannot be decoded),
// the duration bottom-right on a dark capsule of its own width, the picked
// look of selection mode (a mint checkmark top-right, the cell at 80 %
// opacity), and around the keyboard's current cell a white ring. The picked
// flag is the grid's selection, so a cell reused for another row never
// carries an old one.
class VideoCollectionCell final : public QStyledItemDelegate {
  Q_OBJECT

 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  // The side of the square cells, in points.
  void setSide(int side) { side_ = side; }
  int side() const { return side_; }

  // What a cell says of a movie that cannot be decoded; the player says it too.
  static QString cannotPlayText() { return tr("Cannot play"); }

  // Whether the cell drawn with these options shows the picked look.
  static bool highlightStatus(const QStyleOptionViewItem& option);

  // Where the picked look's checkmark sits in a cell.
  static QRect checkmarkRect(const QRect& cell);
  static constexpr int kCheckmarkSide = 25;
  static constexpr int kCheckmarkInset = 10;
  static constexpr qreal kPickedOpacity = 0.8;
  // Where the duration's capsule sits in a cell, for that text.
  static QRect durationRect(const QRect& cell, const QString& text);

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

 private:
  int side_ = 1;
};

}  // namespace tempello::gallery
