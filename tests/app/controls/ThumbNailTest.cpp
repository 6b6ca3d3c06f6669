#include <gtest/gtest.h>

#include "app/controls/HVThumbNail.h"
#include "tests/app/controls/SceneFixture.h"
#include "tests/support/EventLoop.h"

namespace tempello {
namespace {

using ThumbNail = testing::SceneFixture;

TEST_F(ThumbNail, SpinsUntilAPictureArrives) {
  auto* thumbnail = add(new HVThumbNail);
  EXPECT_TRUE(thumbnail->isLoading());
  const qreal start = thumbnail->spinnerAngle();
  EXPECT_TRUE(testing::runEventsUntil([&] { return thumbnail->spinnerAngle() != start; }));

  QImage picture(20, 10, QImage::Format_RGB32);
  picture.fill(Qt::red);
  thumbnail->setImage(picture);
  EXPECT_FALSE(thumbnail->isLoading());
  EXPECT_EQ(thumbnail->image(), picture);

  thumbnail->setImage({});
  EXPECT_TRUE(thumbnail->isLoading());

  // No picture coming: the spinner stops and the frame stays empty.
  thumbnail->showEmpty();
  EXPECT_FALSE(thumbnail->isLoading());
  const qreal stopped = thumbnail->spinnerAngle();
  EXPECT_FALSE(testing::runEventsUntil([&] { return thumbnail->spinnerAngle() != stopped; },
                                       std::chrono::milliseconds(200)));
  thumbnail->setImage(picture);
  EXPECT_FALSE(thumbnail->isLoading());
  EXPECT_EQ(thumbnail->image(), picture);
}

TEST_F(ThumbNail, FillsItsRoundedFrameWithTheMiddleOfTheWidePicture) {
  auto* thumbnail = add(new HVThumbNail);
  thumbnail->setGeometry(0, 0, 50, 50);
  // Blue quarters at the sides of a red middle: filling the square frame crops them away.
  QImage picture(200, 100, QImage::Format_RGB32);
  picture.fill(Qt::blue);
  for (int y = 0; y < 100; ++y) {
    for (int x = 50; x < 150; ++x) picture.setPixel(x, y, qRgb(255, 0, 0));
  }
  thumbnail->setImage(picture);
  const QImage image = render(thumbnail);
  for (QPoint inside : {QPoint(25, 25), QPoint(3, 25), QPoint(46, 25), QPoint(25, 3), QPoint(25, 46)}) {
    EXPECT_EQ(QColor(image.pixel(inside)), QColor(Qt::red)) << inside.x() << "," << inside.y();
  }
  EXPECT_EQ(QColor(image.pixel(25, 0)), QColor(Qt::white));  // the border
  EXPECT_EQ(QColor(image.pixel(0, 0)), QColor(Qt::black));   // cut off by the rounded corner
}

}  // namespace
}  // namespace tempello
