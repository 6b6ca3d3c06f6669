#include <gtest/gtest.h>

#include "app/kit/Colors.h"
#include "app/controls/HVHistogramView.h"
#include "tests/app/controls/SceneFixture.h"
#include "tests/platform/system/RecordingBus.h"

namespace tempello {
namespace {

using analysis::HistoData;

class HistogramView : public testing::SceneFixture {
 protected:
  void SetUp() override {
    SceneFixture::SetUp();
    histogram = add(new HVHistogramView(feedback));
    histogram->setPos(50, 50);
  }

  system::SelectionFeedback feedback{system::testing::noBus()};
  HVHistogramView* histogram = nullptr;
};

// A bar of `color` (stroked at alpha 0.6) over the view's black background, painted on black.
QColor barOverBlack(RawColor color) {
  return QColor::fromRgbF(color.red * 0.6f, color.green * 0.6f, color.blue * 0.6f);
}

bool near(QColor actual, QColor expected) {
  return std::abs(actual.red() - expected.red()) <= 2 && std::abs(actual.green() - expected.green()) <= 2 &&
         std::abs(actual.blue() - expected.blue()) <= 2;
}

// How many pixels of column x, from the bottom up, have `expected`'s colour.
int barHeight(const QImage& image, int x, QColor expected) {
  int height = 0;
  for (int y = image.height() - 1; y >= 0 && near(image.pixelColor(x, y), expected); --y) ++height;
  return height;
}

TEST_F(HistogramView, StartsHiddenEmptyAndInLumaMode) {
  EXPECT_FALSE(histogram->isVisible());
  EXPECT_EQ(histogram->size(), QSizeF(276, 60));
  EXPECT_TRUE(histogram->lumaOn());
  EXPECT_EQ(histogram->histoData(), HistoData{});
  EXPECT_TRUE(histogram->flags() & QGraphicsItem::ItemClipsToShape);
}

TEST_F(HistogramView, ATapSwitchesBetweenLumaAndChannelsWithOneTickEach) {
  histogram->show();
  click(histogram);
  EXPECT_FALSE(histogram->lumaOn());
  EXPECT_EQ(feedback.count(), 1);
  click(histogram);
  EXPECT_TRUE(histogram->lumaOn());
  EXPECT_EQ(feedback.count(), 2);
}

TEST_F(HistogramView, KeepsTheDataHandedIn) {
  HistoData data;
  data.red[7] = 70;
  data.blue[200] = 3;
  histogram->setHistoData(data);
  EXPECT_EQ(histogram->histoData(), data);
}

TEST_F(HistogramView, PaintsChannelBarsInTheirColoursFromTheBottomEdge) {
  histogram->show();
  HistoData data;
  data.red[5] = 100;   // 50 points: the tallest
  data.red[6] = 50;    // 25 points
  data.green[100] = 40;
  data.blue[200] = 20;
  histogram->setHistoData(data);
  click(histogram);  // to the channels
  ASSERT_FALSE(histogram->lumaOn());

  const QImage image = render(histogram);
  ASSERT_EQ(image.size(), QSize(276, 60));
  const struct {
    int bin;
    RawColor color;
    int height;
  } bars[] = {{5, HVHistogramView::histogramRed, 50}, {6, HVHistogramView::histogramRed, 25},
              {100, HVHistogramView::histogramGreen, 50}, {200, HVHistogramView::histogramBlue, 50}};
  for (const auto& bar : bars) EXPECT_EQ(barHeight(image, bar.bin + 10, barOverBlack(bar.color)), bar.height) << bar.bin;

  // Between bars and above them: the background.
  const QColor background = QColor::fromRgbF(0, 0, 0);
  EXPECT_TRUE(near(image.pixelColor(50, 59), background));
  EXPECT_TRUE(near(image.pixelColor(15, 5), background));
}

TEST_F(HistogramView, PaintsTheLumaBarsWhiteAndAllZeroDataAsNothing) {
  histogram->show();
  const QImage empty = render(histogram);
  for (int x = 10; x < 266; ++x) ASSERT_EQ(barHeight(empty, x, barOverBlack(HVRawColors::white)), 0) << x;

  HistoData data;
  data.red[30] = 3, data.green[30] = 3, data.blue[30] = 3;  // luma 3: tallest
  data.red[31] = 1, data.green[31] = 1, data.blue[31] = 0;  // luma 0
  histogram->setHistoData(data);
  const QImage image = render(histogram);
  EXPECT_EQ(barHeight(image, 40, barOverBlack(HVRawColors::white)), 50);
  EXPECT_EQ(barHeight(image, 41, barOverBlack(HVRawColors::white)), 0);
  EXPECT_EQ(barHeight(image, 40, barOverBlack(HVHistogramView::histogramRed)), 0);
}

}  // namespace
}  // namespace tempello
