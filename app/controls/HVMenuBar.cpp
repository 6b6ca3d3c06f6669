#include "app/controls/HVMenuBar.h"

#include <QPainter>

#include "app/kit/Colors.h"
#include "app/model/DecimalText.h"
#include "app/kit/FillEquallyRow.h"

namespace tempello {
namespace {

HVCameraSettingView* makeCell(const char* id, QGraphicsItem* bar) {
  auto* cell = new HVCameraSettingView(QString::fromLatin1(id), bar);
  cell->setValueText(QString::fromStdString(decimalText(0.0, 1)));  // until the camera reports
  return cell;
}

}  // namespace

HVMenuBar::HVMenuBar(QGraphicsItem* parent)
    : QGraphicsWidget(parent),
      isoView_(makeCell("ISO", this)),
      ssView_(makeCell("SS", this)),
      evView_(makeCell("EV", this)),
      fcView_(makeCell("MF", this)),
      wbView_(makeCell("WB", this)) {
  setFlag(ItemClipsChildrenToShape);
}

void HVMenuBar::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) {
  painter->fillRect(rect(), toQColor(HVRawColors::background));
}

void HVMenuBar::resizeEvent(QGraphicsSceneResizeEvent* event) {
  QGraphicsWidget::resizeEvent(event);
  layOutFillEqually(allViews(), rect());
}

}  // namespace tempello
