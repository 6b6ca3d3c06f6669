#pragma once

#include <QGraphicsWidget>
#include <QList>

#include "app/controls/HVCameraSettingView.h"

namespace tempello {

// The bar of manual controls: ISO, shutter speed, exposure bias, manual focus and white
// balance cells side by side in equal widths, each showing "0.0" until live values arrive.
class HVMenuBar : public QGraphicsWidget {
 public:
  explicit HVMenuBar(QGraphicsItem* parent = nullptr);

  HVCameraSettingView* isoView() const { return isoView_; }
  HVCameraSettingView* ssView() const { return ssView_; }
  HVCameraSettingView* evView() const { return evView_; }
  HVCameraSettingView* fcView() const { return fcView_; }
  HVCameraSettingView* wbView() const { return wbView_; }
  // The five cells, from leading to trailing.
  QList<HVCameraSettingView*> allViews() const { return {isoView_, ssView_, evView_, fcView_, wbView_}; }

  void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

 protected:
  void resizeEvent(QGraphicsSceneResizeEvent* event) override;

 private:
  // Children of this item; the scene graph owns them.
  HVCameraSettingView* isoView_;
  HVCameraSettingView* ssView_;
  HVCameraSettingView* evView_;
  HVCameraSettingView* fcView_;
  HVCameraSettingView* wbView_;
};

}  // namespace tempello
