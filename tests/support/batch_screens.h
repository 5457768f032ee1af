// Test support: what a batch showed on the scripted screen, and the check
// that a batch drawn only for frames shows what drawing every step shows.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/script_backend.h"

namespace testing_support {

struct BatchScreens {
  std::vector<platform::ScriptBackend::Shown> frames, waits;
  std::array<uint8_t, platform::kVideoBytes> last{};
};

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

}  // namespace testing_support
