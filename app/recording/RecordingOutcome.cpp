/*
 * Turns the timing figures of an outcome into text for the user, with singular and plural wording
 * chosen by the counts. Late frames come first and thin exposures second, joined by a space only
 * when both are there.
 */
#include "app/recording/RecordingOutcome.h"

#include <cstdio>

namespace tempello {

namespace {

// "1", "1 and 2", "1, 2 and 3"
template <typename Item, typename Text>
std::string listed(const std::vector<Item>& items, Text text) {
  std::string joined;
  for (std::size_t i = 0; i < items.size(); ++i) {
    // The separator depends on the item about to follow: of three items, the second gets a comma
    // before it and the last gets "and".
    if (i > 0) joined += i + 1 == items.size() ? " and " : ", ";
    joined += text(items[i]);
  }
  return joined;
}

}  // namespace

std::string timingNotes(const RecordingOutcome& outcome) {
  std::string notes;
  if (outcome.lateFrames > 0) {
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.1f", outcome.mostLateSeconds);
    notes += outcome.lateFrames == 1 ? "1 frame was taken " + std::string(seconds) + " s late."
                                     : std::to_string(outcome.lateFrames) + " frames were taken up to " + seconds +
                                           " s late.";
  }
  if (!outcome.thinExposures.empty()) {
    using Thin = RecordingOutcome::ThinExposure;
    const bool one = outcome.thinExposures.size() == 1;
    // Both lists run in the same order, so the second number of frames belongs to the second
    // exposure. "frame" is singular only for one exposure that stacked one frame.
    notes += std::string(notes.empty() ? "" : " ") + (one ? "Exposure " : "Exposures ") +
             listed(outcome.thinExposures, [](const Thin& thin) { return std::to_string(thin.exposure); }) +
             " stacked " +
             listed(outcome.thinExposures, [](const Thin& thin) { return std::to_string(thin.framesStacked); }) +
             (one && outcome.thinExposures[0].framesStacked == 1 ? " camera frame" : " camera frames") +
             ": the machine could not keep up.";
  }
  return notes;
}

}  // namespace tempello
