// Test support: what a batch showed on the scripted screen, and the check
// that a batch drawn only for frames shows what drawing every step shows.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <vector>

#include "platform/script_backend.h"

namespace testing_support {

struct BatchScreens {
  std::vector<platform::ScriptBackend::Shown> frames, waits;
  std::array<uint8_t, platform::kVideoBytes> last{};
};

// Runs that draw only for frames, with a frame due at every due_every-th
// question (never at 0), or, for -1, runs that draw at every step; every
// screen shown kept.
void keep_frames(platform::ScriptBackend& backend, int due_every);

// The screens the backend kept, frames apart from waits for a key, and the
// cells as the run left them.
BatchScreens screens_shown(const platform::ScriptBackend& backend);

// The key that starts a run (F9 unless told), then quiet_polls looks that
// find no key, then the keys of then.
std::vector<uint16_t> batch_keys(int quiet_polls, std::vector<uint16_t> then, uint16_t start = 0);

// some, drawn for a frame every due_every steps (0: only the first), shows
// at each wait and at its end what every_step shows, and as its frames the
// first step's and every due_every-th one's.
void expect_same_as_every_step(const BatchScreens& some, const BatchScreens& every_step, int due_every);

// For each keys of cases, run(due_every, keys) against run(-1, keys) for
// each due_every, as expect_same_as_every_step.
using RunScreens = std::function<BatchScreens(int due_every, const std::vector<uint16_t>& keys)>;
void expect_frames_as_every_step(const RunScreens& run, const std::vector<std::vector<uint16_t>>& cases,
                                 std::initializer_list<int> due_every);

}  // namespace testing_support
