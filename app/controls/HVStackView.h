#pragma once

#include <QGraphicsWidget>
#include <QList>

#include "app/controls/HVButton.h"

namespace tempello {

// The row of overlay toggles: focus peaking at the leading edge, the histogram in the middle,
// highlight stripes at the trailing edge. Small screens hide the toggles, except
// one whose overlay is on (from the command line, or before the window shrank),
// so that every overlay on show can be switched off.
class HVStackView : public QGraphicsWidget {
 public:
  explicit HVStackView(bool isSmallScreen, QGraphicsItem* parent = nullptr);

  // The screen changed size: shows the toggles, or on a small screen those that are on.
  void setSmallScreen(bool isSmallScreen);

  HVButton* fpButton() const { return fpButton_; }
  HVButton* histoButton() const { return histoButton_; }
  HVButton* zsButton() const { return zsButton_; }
  // Always empty: the toggles are reached through their accessors.
  QList<HVButton*> allViews() const { return {}; }

 protected:
  void resizeEvent(QGraphicsSceneResizeEvent* event) override;

 private:
  void layOut();
  void showToggles();

  // Children of this item; the scene graph owns them.
  HVButton* fpButton_;
  HVButton* histoButton_;
  HVButton* zsButton_;
  bool isSmallScreen_ = false;
};

}  // namespace tempello
