#pragma once

#include <QGraphicsWidget>

namespace tempello::gallery {

class PlayerButton;

// The player's top bar: a back arrow and "Videos" leading back to the grid, and
// a camera button leading back to the camera. Each tap area reaches 10 points
// beyond what it shows.
class PlayerTopBar : public QGraphicsWidget {
  Q_OBJECT

 public:
  explicit PlayerTopBar(QGraphicsItem* parent = nullptr);

  // Lays the bar out at `size`; its items sit at its bottom.
  void layOut(QSizeF size);

  PlayerButton* arrowToPhotos() const { return arrowToPhotos_; }
  PlayerButton* photosLabel() const { return photosLabel_; }
  PlayerButton* cameraButton() const { return cameraButton_; }

  void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

 protected:
  // Touches on the bar stay on the bar: they are no taps on the picture beneath.
  void mousePressEvent(QGraphicsSceneMouseEvent* event) override;

 signals:
  void galleryTapped();
  void cameraTapped();

 private:
  PlayerButton* arrowToPhotos_;
  PlayerButton* photosLabel_;
  PlayerButton* cameraButton_;
};

}  // namespace tempello::gallery
