#include "app/kit/Icons.h"

#include <QImage>
#include <gtest/gtest.h>

namespace tempello {
namespace {

const char* const kIconNames[] = {
    "shutter_normal", "shutter_selected", "CAMERA=W", "CAMERA=U", "CAMERA=T", "timer0", "timer3", "timer10",
    "timer20", "tiltmeter", "grid", "settings", "TimeLapseButton", "TimeLapseButtonSelected", "RESOLUTION=Max",
    "RESOLUTION=4K", "fpeaking", "fpeaking_selected", "histogram", "histogram_selected", "zebra", "zebra_selected",
    "focusReticle", "blurUnselected", "blurSelected", "trailUnselected", "trailSelected"};

int opaquePixels(const QImage& image) {
  int count = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) count += qAlpha(image.pixel(x, y)) > 0;
  }
  return count;
}

TEST(Icons, EveryNamedIconDrawsAtTheDevicePixelRatio) {
  for (const char* name : kIconNames) {
    EXPECT_TRUE(hasIcon(name)) << name;
    const QPixmap pixmap = iconPixmap(name, QSizeF(24, 24), 2.0);
    ASSERT_FALSE(pixmap.isNull()) << name;
    EXPECT_EQ(pixmap.size(), QSize(48, 48)) << name;
    EXPECT_EQ(pixmap.devicePixelRatio(), 2.0) << name;
    const QImage image = pixmap.toImage();
    const int drawn = opaquePixels(image);
    // Line art: some of the square is drawn, most of it stays clear.
    EXPECT_GT(drawn, 48 * 48 / 20) << name;
    EXPECT_LT(drawn, 48 * 48 * 3 / 4) << name;
  }
}

TEST(Icons, DistinctNamesDrawDistinctPictures) {
  const char* const pairs[][2] = {{"timer0", "timer3"},     {"timer10", "timer20"}, {"CAMERA=W", "CAMERA=U"},
                                  {"CAMERA=U", "CAMERA=T"}, {"shutter_normal", "shutter_selected"},
                                  {"RESOLUTION=Max", "RESOLUTION=4K"}, {"blurUnselected", "trailUnselected"}};
  for (const auto& [a, b] : pairs) {
    EXPECT_NE(iconPixmap(a, QSizeF(24, 24), 1).toImage(), iconPixmap(b, QSizeF(24, 24), 1).toImage()) << a << " " << b;
  }
}

TEST(Icons, SelectedVariantsAreDrawnInTheAccentColour) {
  for (const char* name : {"zebra_selected", "blurSelected", "trailSelected"}) {
    SCOPED_TRACE(name);
    const QImage image = iconPixmap(name, QSizeF(24, 24), 1).toImage();
    bool sawAccent = false;
    for (int y = 0; y < image.height(); ++y) {
      for (int x = 0; x < image.width(); ++x) {
        if (qAlpha(image.pixel(x, y)) == 255) {
          EXPECT_EQ(QColor(image.pixel(x, y)), QColor(74, 248, 189));
          sawAccent = true;
        }
      }
    }
    EXPECT_TRUE(sawAccent);
  }
}

TEST(Icons, ATintRecoloursTheOpaquePixelsAndKeepsTheShape) {
  const QImage plain = iconPixmap("grid", QSizeF(30, 30), 1).toImage();
  const QImage tinted = iconPixmap("grid", QSizeF(30, 30), 1, QColor(255, 0, 0)).toImage();
  ASSERT_EQ(plain.size(), tinted.size());
  for (int y = 0; y < plain.height(); ++y) {
    for (int x = 0; x < plain.width(); ++x) {
      const QRgb before = plain.pixel(x, y);
      const QRgb after = tinted.pixel(x, y);
      ASSERT_EQ(qAlpha(before), qAlpha(after)) << x << "," << y;
      if (qAlpha(after) == 255) {
        EXPECT_EQ(qRed(after), 255);
        EXPECT_EQ(qGreen(after), 0);
        EXPECT_EQ(qBlue(after), 0);
      }
    }
  }
}

TEST(Icons, AWideBoxDrawsTheIconAspectFitInItsMiddle) {
  const QImage image = iconPixmap("grid", QSizeF(60, 20), 1).toImage();
  ASSERT_EQ(image.size(), QSize(60, 20));
  for (int y = 0; y < 20; ++y) {
    EXPECT_EQ(qAlpha(image.pixel(5, y)), 0);
    EXPECT_EQ(qAlpha(image.pixel(54, y)), 0);
  }
  EXPECT_GT(qAlpha(image.pixel(30, 2)), 0);  // the top of the grid's outline
}

TEST(Icons, UnknownNamesGiveNoPicture) {
  for (const char* name : {"", "shutter", "Grid", "../icons/grid", "icons/grid"}) {
    EXPECT_FALSE(hasIcon(name)) << name;
    EXPECT_TRUE(iconPixmap(name, QSizeF(24, 24), 1).isNull()) << name;
  }
  EXPECT_TRUE(iconPixmap("grid", QSizeF(0, 24), 1).isNull());
}

}  // namespace
}  // namespace tempello
