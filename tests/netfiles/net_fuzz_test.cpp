/*
 * Feeds a long, repeatable series of damaged net files to load_net_bytes and checks after each one
 * that the two global nets still keep their invariants. The loop does not reset the nets, so each
 * load works on what the earlier ones left, and nets_sound must hold whether or not the bytes were
 * accepted. The weight pointers are recorded before the first load and compared after every one.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "bep/bep_session.h"
#include "core/app_state.h"
#include "core/le_bytes.h"
#include "kohonen/koh_session.h"
#include "netfiles/net_decode.h"
#include "netfiles/net_layout.h"
#include "support/net_bytes.h"
#include "support/scripted.h"

using namespace testing_support;

namespace {
#if defined(__SANITIZE_ADDRESS__)
constexpr int kRuns = 100'000;
#else
constexpr int kRuns = 1'000'000;
#endif

template <std::size_t N>
bool terminated(const std::array<char, N>& text) {
  // The search stops at N, so an array without a terminator is reported instead of being read past
  // its end.
  return std::memchr(text.data(), '\0', N) != nullptr;
}

// What every load must leave, whatever the bytes were.
::testing::AssertionResult nets_sound(float* const (&blocks)[kKohGridRows][kKohGridCols]) {
  for (int i = 0; i < kBepRows; ++i)
    if (!terminated(bep_net.inputs[i].id) || !terminated(bep_net.targets[i].id) ||
        !terminated(koh_net.inputs[i].id))
      return ::testing::AssertionFailure() << "io id " << i;
  for (const auto& row : bep_net.pes)
    for (const BepPe& pe : row)
      if (!terminated(pe.id)) return ::testing::AssertionFailure() << "pe id";
  for (const auto& row : bep_net.cell_text)
    for (const CellText& t : row)
      if (!terminated(t)) return ::testing::AssertionFailure() << "cell text";
  for (int16_t sel : bep_net.sel_row)
    if (sel < 0 || sel >= kBepRows) return ::testing::AssertionFailure() << "sel_row " << sel;
  if (bep_net.last_layer < 0 || bep_net.last_layer > 3 || bep_net.step_layer < -1 || bep_net.step_layer > 3)
    return ::testing::AssertionFailure() << "bep step words";
  if (koh_net.rows < 1 || koh_net.rows > kKohGridRows || koh_net.cols < 1 || koh_net.cols > kKohGridCols)
    return ::testing::AssertionFailure() << "grid " << koh_net.rows << "x" << koh_net.cols;
  // A load has to put its weights into the blocks that are already there; a changed pointer would
  // mean the storage was lost or swapped.
  for (int r = 0; r < kKohGridRows; ++r)
    for (int c = 0; c < kKohGridCols; ++c)
      if (koh_net.grid[r][c].weights != blocks[r][c])
        return ::testing::AssertionFailure() << "weight block moved";
  return ::testing::AssertionSuccess();
}
}  // namespace

// Seeded random inputs through the parser that load_net uses: pure noise,
// noise behind a valid tag, and valid files with bytes changed and cut short.
TEST(NetFileFuzz, ArbitraryBytesLeaveTheNetsSound) {
  Scripted s;
  float* blocks[kKohGridRows][kKohGridCols];
  for (int r = 0; r < kKohGridRows; ++r)
    for (int c = 0; c < kKohGridCols; ++c) blocks[r][c] = koh_net.grid[r][c].weights;

  std::mt19937 rng(20261220);
  // Four MiB of noise are drawn once, and the runs copy slices from random places in it, which is
  // far cheaper than drawing every byte anew.
  std::vector<uint8_t> noise(1 << 22);
  for (auto& b : noise) b = static_cast<uint8_t>(rng());
  const std::string seeds[] = {net_fixture("bep_sample.net"), net_fixture("koh_5x5.net"),
                               net_fixture("koh_20x49.net"), net_fixture("bep_old.net")};
  const char* tags[] = {kBepTag, kBepOldTag, kKohTag};
  std::vector<uint8_t> input(kMaxNetFileSize + 64);
  int loaded = 0;

  for (int run = 0; run < kRuns; ++run) {
    // The low two bits choose the kind of input; bits 8 and 9 of the same number help to choose
    // its length.
    uint32_t pick = rng();
    std::size_t size = 0;
    switch (pick % 4) {
      case 0: {  // noise only
        size = rng() % 64;
        std::memcpy(input.data(), &noise[rng() % (noise.size() - 64)], size);
        break;
      }
      case 1: {  // a tag, then noise of any length
        // Half of these are short, 8 to 407 bytes; the others reach up to 207 bytes beyond a whole
        // BEP file.
        size = 8 + rng() % (pick & 0x100 ? 400 : kBepFileSize + 200);
        std::memcpy(input.data(), tags[rng() % 3], 8);
        std::memcpy(input.data() + 8, &noise[rng() % (noise.size() - size)], size - 8);
        break;
      }
      case 2: {  // a Kohonen head with a grid near and beyond the storage
        // At least 300 bytes, so the grid words at 282 and 284 lie inside the input. They are set
        // after the noise, which would overwrite them.
        size = 300 + rng() % 6000;
        std::memcpy(input.data(), kKohTag, 8);
        std::memcpy(input.data() + 8, &noise[rng() % (noise.size() - size)], size - 8);
        const int16_t near[] = {-1, 0, 1, 2, 21, 22, 23, 49, 50, 51, -32768, 32767};
        put_le16(input.data() + 282, near[rng() % 12]);
        put_le16(input.data() + 284, near[rng() % 12]);
        break;
      }
      default: {  // a valid file, changed here and there, maybe cut short
        const std::string& seed = seeds[rng() % 4];
        // Three in four keep the full length; the rest are cut anywhere from 0 bytes up. A length
        // of 0 skips the loop below, where rng() % size would divide by zero.
        size = (pick & 0x300) ? seed.size() : rng() % (seed.size() + 1);
        std::memcpy(input.data(), seed.data(), size);
        for (int flips = 1 + rng() % 8; flips > 0 && size > 0; --flips)
          input[rng() % size] = static_cast<uint8_t>(rng());
        break;
      }
    }
    loaded += load_net_bytes(input.data(), size, 0);
    ASSERT_TRUE(nets_sound(blocks)) << "run " << run;
  }
  // The loop reached the readers, not only the tag check.
  EXPECT_GT(loaded, kRuns / 4);
}
