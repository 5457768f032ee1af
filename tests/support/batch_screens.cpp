/*
 * Compares a batch drawn only when a frame is due with the same batch drawn at every step.
 * keep_frames sets up the backend before a run, batch_keys builds its keys, and screens_shown
 * collects the result for the comparison.
 */
#include "support/batch_screens.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/pc_keys.h"

namespace testing_support {

void keep_frames(platform::ScriptBackend& backend, int due_every) {
  backend.draw_for_frames = due_every >= 0;
  backend.due_every = due_every;
  backend.keep_screens = true;
}

BatchScreens screens_shown(const platform::ScriptBackend& backend) {
  BatchScreens out;
  for (const auto& shown : backend.screens) (shown.frame ? out.frames : out.waits).push_back(shown);
  // Copies the live screen, so this must be called before anything else draws.
  out.last = platform::video;
  return out;
}

// A start of 0 stands for F9, and quiet_polls must not be negative, as it is cast to an unsigned
// count.
std::vector<uint16_t> batch_keys(int quiet_polls, std::vector<uint16_t> then, uint16_t start) {
  std::vector<uint16_t> keys = {start != 0 ? start : key::F9};
  keys.insert(keys.end(), static_cast<size_t>(quiet_polls), platform::kNoKeyYet);
  keys.insert(keys.end(), then.begin(), then.end());
  return keys;
}

// With 10 frames at every step and due_every 3, (10 - 1) / 3 + 1 = 4 frames are expected, matching
// steps 0, 3, 6 and 9. For 0 the step is the whole length, which leaves the first frame alone.
// every_step must hold at least one frame, or the division is by zero.
void expect_same_as_every_step(const BatchScreens& some, const BatchScreens& every_step, int due_every) {
  ASSERT_EQ(some.waits.size(), every_step.waits.size());
  for (size_t i = 0; i < some.waits.size(); ++i)
    EXPECT_TRUE(some.waits[i].cells == every_step.waits[i].cells) << i;
  const size_t step = due_every == 0 ? every_step.frames.size() : static_cast<size_t>(due_every);
  ASSERT_EQ(some.frames.size(), (every_step.frames.size() - 1) / step + 1);
  for (size_t j = 0; j < some.frames.size(); ++j)
    EXPECT_TRUE(some.frames[j].cells == every_step.frames[j * step].cells) << j;
  EXPECT_TRUE(some.last == every_step.last);
}

void expect_frames_as_every_step(const RunScreens& run, const std::vector<std::vector<uint16_t>>& cases,
                                 std::initializer_list<int> due_every) {
  for (const auto& keys : cases) {
    const BatchScreens every_step = run(-1, keys);
    // A single frame would match for any interval and prove nothing.
    ASSERT_GT(every_step.frames.size(), 1u);
    for (int d : due_every) {
      SCOPED_TRACE("keys " + std::to_string(keys.size()) + ", a frame every " + std::to_string(d));
      expect_same_as_every_step(run(d, keys), every_step, d);
    }
  }
}

}  // namespace testing_support
