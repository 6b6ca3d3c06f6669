#include "app/settings/GroupedList.h"

#include "app/kit/Colors.h"
#include "app/settings/NavigationBar.h"

#include <QScrollBar>
#include <QVBoxLayout>

namespace tempello::settings {

GroupedList::GroupedList(int topInset, QWidget* parent) : QScrollArea(parent) {
  setFrameShape(QFrame::NoFrame);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setWidgetResizable(true);
  QPalette colors = palette();
  // The list's viewport fills with Base, the rest with Window: both dark.
  colors.setColor(QPalette::Window, toQColor(HVRawColors::background));
  colors.setColor(QPalette::Base, toQColor(HVRawColors::background));
  setPalette(colors);
  viewport()->setPalette(colors);
  viewport()->setAutoFillBackground(true);

  auto* content = new QWidget;
  content->setAutoFillBackground(false);
  column_ = new QVBoxLayout(content);
  column_->setContentsMargins(0, topInset, 0, 0);
  column_->setSpacing(0);
  column_->addStretch();
  setWidget(content);
}

void GroupedList::add(QWidget* item, int height) {
  item->setFixedHeight(height);
  item->setMinimumWidth(0);
  column_->insertWidget(column_->count() - 1, item);
}

void GroupedList::addSpace(int height) { column_->insertSpacing(column_->count() - 1, height); }

void layOutUnderBar(QWidget* screen, NavigationBar* bar, GroupedList* list) {
  screen->setAutoFillBackground(true);
  QPalette colors = screen->palette();
  colors.setColor(QPalette::Window, toQColor(HVRawColors::background));
  screen->setPalette(colors);
  auto* column = new QVBoxLayout(screen);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(bar);
  column->addWidget(list, 1);
}

}  // namespace tempello::settings
