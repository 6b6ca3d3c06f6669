// Where the window opens: fitted to a laptop's screen, never below the size
// the camera screen lays out well, and where it was left.
#include "app/shell/WindowPlacement.h"

#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>

namespace tempello::shell {
namespace {

TEST(WindowPlacement, TheDefaultIsFittedIntoTheScreensFreeArea) {
  const struct {
    QRect available;
    QRect expected;
  } cases[] = {
      // A 1366 x 768 laptop with a 40-point panel: 393 x 852 would run off it.
      {QRect(0, 40, 1366, 728), QRect(515, 40, 335, 728)},
      // A large screen keeps the default, centred.
      {QRect(0, 0, 2560, 1440), QRect(1083, 294, 393, 852)},
      // A tiny screen still gets the smallest size the screen lays out well.
      {QRect(0, 0, 300, 400), QRect(-10, -40, 320, 480)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(WindowPlacement::fittedDefault(c.available), c.expected) << c.available.width() << "x" << c.available.height();
  }
}

TEST(WindowPlacement, RemembersTheSizeBetweenStartsAndKeepsAMinimum) {
  QTemporaryDir folder;
  const WindowPlacement placement(folder.filePath("window.ini").toStdString());
  {
    QWidget window;
    placement.restore(window);
    EXPECT_EQ(window.minimumSize(), WindowPlacement::kSmallestSize);
    window.resize(200, 200);
    EXPECT_EQ(window.size(), WindowPlacement::kSmallestSize) << "not below the minimum";
    window.resize(700, 600);
    window.show();
    placement.save(window);
  }
  QWidget next;
  placement.restore(next);
  EXPECT_EQ(next.size(), QSize(700, 600));
}

}  // namespace
}  // namespace tempello::shell
