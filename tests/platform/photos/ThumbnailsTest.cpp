#include "platform/photos/Thumbnails.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace tempello::photos {
namespace {

namespace fs = std::filesystem;

// 90 x 30: red, green and blue thirds from left to right.
QImage stripes() {
  QImage image(90, 30, QImage::Format_RGB32);
  for (int x = 0; x < image.width(); ++x) {
    const QColor colour = x < 30 ? Qt::red : x < 60 ? Qt::green : Qt::blue;
    for (int y = 0; y < image.height(); ++y) image.setPixelColor(x, y, colour);
  }
  return image;
}

TEST(PhotosFitToTarget, FitKeepsTheWholePictureFillCoversAndCropsTheCentre) {
  struct Case {
    const char* name;
    QSize target;
    ContentMode mode;
    QSize size;
    QColor left, middle, right;
  };
  const Case cases[] = {
      {"fit in a square", {30, 30}, ContentMode::aspectFit, {30, 10}, Qt::red, Qt::green, Qt::blue},
      {"fit in a wide box", {180, 20}, ContentMode::aspectFit, {60, 20}, Qt::red, Qt::green, Qt::blue},
      {"fill a square", {30, 30}, ContentMode::aspectFill, {30, 30}, Qt::green, Qt::green, Qt::green},
      {"fill a wide box", {180, 20}, ContentMode::aspectFill, {180, 20}, Qt::red, Qt::green, Qt::blue},
      {"no target", {}, ContentMode::aspectFill, {90, 30}, Qt::red, Qt::green, Qt::blue},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QImage thumbnail = fitToTarget(stripes(), c.target, c.mode);
    ASSERT_EQ(thumbnail.size(), c.size);
    const int y = thumbnail.height() / 2;
    EXPECT_EQ(thumbnail.pixelColor(1, y), c.left);
    EXPECT_EQ(thumbnail.pixelColor(thumbnail.width() / 2, y), c.middle);
    EXPECT_EQ(thumbnail.pixelColor(thumbnail.width() - 2, y), c.right);
  }
}

TEST(PhotosUprightFrame, TurnsClockwiseByTheMoviesAngle) {
  const QImage clockwise = uprightFrame(stripes(), 90);
  ASSERT_EQ(clockwise.size(), QSize(30, 90));
  EXPECT_EQ(clockwise.pixelColor(15, 1), Qt::red);  // the left edge goes to the top
  EXPECT_EQ(clockwise.pixelColor(15, 88), Qt::blue);

  const QImage counterclockwise = uprightFrame(stripes(), -90);
  ASSERT_EQ(counterclockwise.size(), QSize(30, 90));
  EXPECT_EQ(counterclockwise.pixelColor(15, 1), Qt::blue);

  EXPECT_EQ(uprightFrame(stripes(), 180).pixelColor(1, 15), Qt::blue);
  EXPECT_EQ(uprightFrame(stripes(), 0), stripes());
}

TEST(PhotosThumbnailCache, KeepsEntriesBySizeAndModeAndForgetsAnItemAtOnce) {
  QTemporaryDir root;
  const fs::path folder = fs::path(root.path().toStdString()) / "thumbnails";
  const ThumbnailCache cache(folder);
  const QImage small = fitToTarget(stripes(), {30, 30}, ContentMode::aspectFit);

  EXPECT_TRUE(cache.find("item", {30, 30}, ContentMode::aspectFit).isNull());
  cache.store("item", {30, 30}, ContentMode::aspectFit, small);
  cache.store("other/../item", {30, 30}, ContentMode::aspectFit, small);  // just a name: stays inside
  EXPECT_EQ(cache.find("item", {30, 30}, ContentMode::aspectFit).convertToFormat(small.format()), small);
  EXPECT_TRUE(cache.find("item", {30, 30}, ContentMode::aspectFill).isNull());
  EXPECT_TRUE(cache.find("item", {31, 30}, ContentMode::aspectFit).isNull());
  EXPECT_TRUE(cache.find("another", {30, 30}, ContentMode::aspectFit).isNull());
  EXPECT_EQ(std::distance(fs::directory_iterator(root.path().toStdString()), fs::directory_iterator()), 1);

  cache.forget("item");
  EXPECT_TRUE(cache.find("item", {30, 30}, ContentMode::aspectFit).isNull());
  EXPECT_FALSE(cache.find("other/../item", {30, 30}, ContentMode::aspectFit).isNull());
}

}  // namespace
}  // namespace tempello::photos
