#pragma once

#include <QScrollArea>

class QVBoxLayout;

namespace tempello::settings {

class NavigationBar;

// The scrolling list of a settings screen: headers, rows and footers stacked
// at their fixed heights, as wide as the list, on the screens' background,
// without a visible scroll bar (the wheel and touch scrolling move it).
class GroupedList : public QScrollArea {
  Q_OBJECT

 public:
  // The content starts `topInset` below the list's top.
  GroupedList(int topInset, QWidget* parent);

  // Adds `item` below the previous ones at `height`.
  void add(QWidget* item, int height);
  // Empty space below the previous item, as after a section without a footer.
  void addSpace(int height);

 private:
  QVBoxLayout* column_;
};

// Lays a settings screen out: its navigation bar above its list, on the
// screens' background.
void layOutUnderBar(QWidget* screen, NavigationBar* bar, GroupedList* list);

}  // namespace tempello::settings
