#include "app/camera/PreviewPoint.h"

#include <gtest/gtest.h>

namespace tempello {
namespace {

struct Tap {
  const char* name;
  QPointF tap;
  QSizeF view;
  QSizeF picture;
  std::optional<capture::PointOfInterest> expected;
};

const Tap kTaps[] = {
    // The picture fills a preview of its own aspect.
    {"centre", {196.5, 262}, {393, 524}, {3024, 4032}, capture::PointOfInterest{0.5, 0.5}},
    {"top left corner", {0, 0}, {393, 524}, {3024, 4032}, capture::PointOfInterest{0, 0}},
    {"lower right", {393 * 0.75, 524 * 0.9}, {393, 524}, {3024, 4032}, capture::PointOfInterest{0.75, 0.9}},
    // Upright pictures: x stays across and y down, whatever the sensor's own
    // orientation.
    {"upper right", {393, 0}, {393, 524}, {3024, 4032}, capture::PointOfInterest{1, 0}},
    // A 3:4 picture in a square view leaves 50-point bars at both sides.
    {"left bar", {10, 200}, {400, 400}, {300, 400}, std::nullopt},
    {"right bar", {390, 200}, {400, 400}, {300, 400}, std::nullopt},
    {"left edge of the picture", {50, 200}, {400, 400}, {300, 400}, capture::PointOfInterest{0, 0.5}},
    {"inside a letterboxed picture", {275, 100}, {400, 400}, {300, 400}, capture::PointOfInterest{0.75, 0.25}},
    // A wide picture in a tall view: bars above and below.
    {"above a wide picture", {200, 10}, {400, 400}, {1920, 1080}, std::nullopt},
    {"in a wide picture", {100, 200}, {400, 400}, {1920, 1080}, capture::PointOfInterest{0.25, 0.5}},
    {"outside the view", {-5, 100}, {393, 524}, {3024, 4032}, std::nullopt},
    {"before the first picture", {100, 100}, {393, 524}, {}, std::nullopt},
};

TEST(PreviewPoint, ATapBecomesThePointOfThePictureUnderIt) {
  for (const Tap& t : kTaps) {
    SCOPED_TRACE(t.name);
    const auto point = pointOfInterest(t.tap, t.view, t.picture);
    ASSERT_EQ(point.has_value(), t.expected.has_value());
    if (!point) continue;
    EXPECT_NEAR(point->x, t.expected->x, 1e-9);
    EXPECT_NEAR(point->y, t.expected->y, 1e-9);
  }
}

}  // namespace
}  // namespace tempello
