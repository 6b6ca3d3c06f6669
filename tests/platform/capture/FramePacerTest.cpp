#include "platform/capture/FramePacer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <vector>

namespace tempello::capture {
namespace {

// A camera at one frame a time unit in front of a handler that spends
// handling(n) units on its n-th frame, one frame at a time, with frames
// waiting their turn as the camera hands them over. Returns, for every frame
// time, whether its frame was delivered.
std::vector<bool> deliveries(int frameTimes, const std::function<double(int)>& handling) {
  FramePacer pacer(FramePacer::Duration(1.0));
  struct Handled {
    double end;
    double time;
  };
  std::deque<Handled> withHandler;
  double handlerFree = 0;
  int handed = 0;
  std::vector<bool> delivered;
  for (int t = 0; t < frameTimes; ++t) {
    while (!withHandler.empty() && withHandler.front().end <= t) {
      pacer.frameHandled(FramePacer::Duration(withHandler.front().time));
      withHandler.pop_front();
    }
    const bool due = pacer.frameDue(static_cast<int>(withHandler.size()));
    delivered.push_back(due);
    if (!due) continue;
    const double time = handling(handed++);
    handlerFree = std::max(handlerFree, static_cast<double>(t)) + time;
    withHandler.push_back({handlerFree, time});
  }
  EXPECT_EQ(pacer.framesDue(), frameTimes);
  EXPECT_EQ(pacer.framesSkipped(), std::count(delivered.begin(), delivered.end(), false));
  return delivered;
}

// The longest run of skipped frames, and the fewest and most frames delivered
// in any `span` consecutive frame times, over [from, to).
struct Spread {
  int longestSkip = 0;
  int fewest = 1 << 30;
  int most = 0;
};
Spread spreadOf(const std::vector<bool>& delivered, int from, int to, int span) {
  Spread spread;
  int run = 0;
  for (int t = from; t < to; ++t) {
    run = delivered[t] ? 0 : run + 1;
    spread.longestSkip = std::max(spread.longestSkip, run);
    if (t + span > to) continue;
    const int count = static_cast<int>(std::count(delivered.begin() + t, delivered.begin() + t + span, true));
    spread.fewest = std::min(spread.fewest, count);
    spread.most = std::max(spread.most, count);
  }
  return spread;
}

// A handler that keeps up gets every frame; one that cannot gets nearly as
// many as it manages, with the skips spread evenly: every window of six frame
// times holds the same number of frames, give or take one where the handler's
// pace varies, and no run of skips is longer than the share calls for.
TEST(FramePacer, SkipsEvenlyAsFewFramesAsTheHandlerNeeds) {
  struct Case {
    const char* name;
    std::function<double(int)> handling;
    double share;
    int fewestInSix, mostInSix, longestSkip;
  };
  // A steady 1.2 to 1.8 frame times, in no order.
  const auto uneven = [](int n) { return 1.2 + 0.6 * ((n * 7919) % 101) / 100.0; };
  const Case cases[] = {
      {"keeps up", [](int) { return 0.5; }, 1.0, 6, 6, 0},
      {"just keeps up", [](int) { return 0.98; }, 1.0, 6, 6, 0},
      {"two frames in three", [](int) { return 1.5; }, 0.66, 4, 4, 1},
      {"uneven, two in three on average", uneven, 0.62, 3, 5, 2},
      {"one in three", [](int) { return 3.0; }, 0.33, 2, 2, 2},
  };
  for (const Case& c : cases) {
    const std::vector<bool> delivered = deliveries(600, c.handling);
    // After the pacer has learnt the handler's pace.
    const Spread spread = spreadOf(delivered, 60, 600, 6);
    EXPECT_GE(spread.fewest, c.fewestInSix) << c.name;
    EXPECT_LE(spread.most, c.mostInSix) << c.name;
    EXPECT_LE(spread.longestSkip, c.longestSkip) << c.name;
    const double share = std::count(delivered.begin() + 60, delivered.end(), true) / 540.0;
    EXPECT_GE(share, c.share) << c.name;
  }
}

// After a slow spell the camera goes back to every frame, without a burst;
// a single slow frame (the first one's page faults, say) hardly throttles it.
TEST(FramePacer, FollowsTheHandlerWithoutLingeringOnASlowFrame) {
  const std::vector<bool> delivered = deliveries(300, [](int n) { return n < 40 ? 3.0 : 0.3; });
  const Spread slow = spreadOf(delivered, 30, 100, 6);
  EXPECT_LE(slow.most, 3);
  const Spread after = spreadOf(delivered, 160, 300, 6);
  EXPECT_EQ(after.fewest, 6);
  EXPECT_EQ(after.longestSkip, 0);

  const std::vector<bool> spike = deliveries(60, [](int n) { return n == 0 ? 4.0 : 0.5; });
  EXPECT_GE(std::count(spike.begin(), spike.end(), true), 54);
}

}  // namespace
}  // namespace tempello::capture
