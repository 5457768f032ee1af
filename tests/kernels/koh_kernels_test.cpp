// The Kohonen kernels give the bits of their plain loops on every kernel
// set: the sums for every count of PEs and with masked lines, the winner
// search with ties and NaNs, the weight moves.
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <limits>
#include <vector>

#include "kernels/koh_kernels.h"
#include "support/kernel_sets.h"

namespace {

constexpr int kKohLines = kKernelRows;

// The reference for the sums. Each product is added in double and the total rounded to float at
// once, line by line: from 16777216, adding 1 twice stays at 16777216, where a total kept in
// double would reach 16777218. A masked line is skipped, not multiplied by zero, so an infinity or
// NaN in its weight cannot spoil the sum.
float plain_sum(const float* w, const KohLines& lines, bool squares) {
  float s = 0.0f;
  for (int k = 0; k < kKohLines; ++k)
    if (lines.on[k]) s = static_cast<float>(s + double{w[k]} * (squares ? double{w[k]} : lines.x[k]));
  return s;
}

using KohSums = OnEachKernelSet;

TEST_P(KohSums, MatchPlainLoop) {
  uint32_t seed = 7;
  auto next = [&] {
    seed = seed * 1103515245u + 12345u;
    const int e = static_cast<int>(seed >> 28) - 8;
    return std::ldexp(static_cast<float>((seed >> 8) & 0xFFFF) / 32768.0f - 1.0f, e);
  };
  std::vector<std::array<float, kKohLines>> store(1000);
  for (auto& w : store)
    for (float& v : w) v = next();
  // Blocks are taken at i * 37 modulo 1000, so row 3 comes up as PE 919 and row 20 as PE 460: only
  // the runs of 980 and 1000 PEs meet these two values.
  store[3][5] = std::numeric_limits<float>::infinity();
  store[20][0] = std::numeric_limits<float>::quiet_NaN();
  KohLines lines;
  for (int k = 0; k < kKohLines; ++k) {
    lines.on[k] = 1;
    lines.x[k] = next();
  }
  for (int masked_line : {-1, 0, 5, 21}) {
    if (masked_line >= 0) lines.on[masked_line] = 0;
    for (int n : {1, 2, 15, 16, 17, 31, 32, 33, 63, 64, 65, 980, 1000}) {
      std::vector<float*> blocks;
      for (int i = 0; i < n; ++i) blocks.push_back(store[(i * 37) % store.size()].data());
      std::vector<float> dots(n), squares(n);
      koh_sum_products(blocks.data(), n, lines, dots.data());
      koh_sum_squares(blocks.data(), n, lines, squares.data());
      for (int i = 0; i < n; ++i) {
        ASSERT_EQ(std::bit_cast<uint32_t>(dots[i]),
                  std::bit_cast<uint32_t>(plain_sum(blocks[i], lines, false)))
            << "n " << n << " PE " << i << " masked " << masked_line;
        ASSERT_EQ(std::bit_cast<uint32_t>(squares[i]),
                  std::bit_cast<uint32_t>(plain_sum(blocks[i], lines, true)))
            << "n " << n << " PE " << i << " masked " << masked_line;
      }
    }
  }
}

// This also covers the KohSums tests further down, since gtest expands the suites only when all
// tests are registered.
INSTANTIATE_TEST_SUITE_P(Kernels, KohSums, each_kernel_set(), [](const testing::TestParamInfo<KernelSet>& i) {
  return kernel_set_label(i.param);
});

}  // namespace

namespace {

TEST_P(KohSums, WinnerIsTheFirstLargestAboveZero) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  // Strictly greater keeps the first of equal values, and a comparison with NaN is false, so NaNs
  // drop out. With the start at 0, a list with nothing above zero, or an empty one, gives -1.
  auto plain = [](const std::vector<float>& v) {
    float best = 0.0f;
    int at = -1;
    for (int i = 0; i < static_cast<int>(v.size()); ++i)
      if (v[i] > best) {
        best = v[i];
        at = i;
      }
    return at;
  };
  // The first four give -1. The subnormal 1e-45f must win at index 0, so it may not be flushed to
  // zero; the last two give 1, the first of their equal maxima.
  std::vector<std::vector<float>> cases = {{},
                                           {0.0f},
                                           {-1.0f, -0.0f, 0.0f},
                                           {nan, nan},
                                           {0.5f},
                                           {0.5f, 0.5f},
                                           {nan, 0.25f, nan},
                                           {1e-45f, 0.0f},
                                           {-inf, inf, inf},
                                           {0.1f, 0.3f, 0.3f, 0.2f, 0.3f, 0.1f, 0.1f, 0.1f, 0.3f}};
  uint32_t seed = 99;
  for (int n : {7, 8, 9, 31, 49, 980}) {
    std::vector<float> v(n);
    for (int round = 0; round < 50; ++round) {
      for (float& x : v) {
        seed = seed * 1103515245u + 12345u;
        // Few distinct values, so that ties are common; some NaNs.
        const int k = static_cast<int>(seed >> 27) % 9;
        // k from 0 to 7 gives -0.75 to 1.0 in quarters.
        x = k == 8 ? nan : static_cast<float>(k - 3) / 4.0f;
      }
      cases.push_back(v);
    }
  }
  for (const auto& v : cases) {
    ASSERT_EQ(koh_first_max(v.data(), static_cast<int>(v.size())), plain(v)) << "n " << v.size();
  }
}

TEST_P(KohSums, BlocksMoveAsOneAfterAnother) {
  for (bool none_masked : {true, false}) {
    KohLines lines;
    lines.none_masked = none_masked;
    for (int k = 0; k < kKohLines; ++k) {
      lines.on[k] = none_masked || k % 5 != 2;
      lines.x[k] = std::ldexp(static_cast<float>(k * 37 % 23) - 11.0f, k % 7 - 3) / 3.0f;
    }
    std::vector<std::array<float, kKohLines>> w(25), plain(25);
    std::vector<float*> blocks;
    std::vector<double> rates;
    for (int b = 0; b < 25; ++b) {
      for (int k = 0; k < kKohLines; ++k)
        w[b][k] = plain[b][k] = std::ldexp(static_cast<float>((k + b) * 11 % 17) - 8.0f, 2 - k % 5) / 7.0f;
      blocks.push_back(w[b].data());
      // Neighbouring blocks get different rates, 0.5 for block 0 and about 0.05 for block 1, so a
      // rate applied to the wrong block shows.
      rates.push_back(b % 3 == 0 ? 0.5 : 0.1f / (b + 1));
    }
    koh_move_blocks(blocks.data(), rates.data(), 25, lines);
    for (int b = 0; b < 25; ++b)
      for (int k = 0; k < kKohLines; ++k) {
        // The step is taken in double and rounded to float once. A masked line keeps its old value
        // in plain, so the comparison also proves that the kernel left that weight alone.
        if (lines.on[k])
          plain[b][k] = static_cast<float>(plain[b][k] + rates[b] * (lines.x[k] - plain[b][k]));
        ASSERT_EQ(std::bit_cast<uint32_t>(w[b][k]), std::bit_cast<uint32_t>(plain[b][k]))
            << "block " << b << " line " << k << " none masked " << none_masked;
      }
  }
}

TEST_P(KohSums, VectorsOfLinesGiveThePlainBits) {
  for (bool none_masked : {true, false}) {
    KohLines lines;
    lines.none_masked = none_masked;
    std::array<float, kKohLines> w, plain;
    for (int k = 0; k < kKohLines; ++k) {
      lines.on[k] = none_masked || k % 5 != 2;
      lines.x[k] = std::ldexp(static_cast<float>(k * 37 % 23) - 11.0f, k % 7 - 3) / 3.0f;
      w[k] = plain[k] = std::ldexp(static_cast<float>(k * 11 % 17) - 8.0f, 2 - k % 5) / 7.0f;
    }
    // The rates act in turn on the same weights, each starting from the last result. The negative
    // one pushes the weights away from the input.
    for (double rate : {0.5, -0.99999, 0.1f * 1.0}) {
      koh_move_weights(w.data(), lines, rate);
      for (int k = 0; k < kKohLines; ++k) {
        if (lines.on[k]) plain[k] = static_cast<float>(plain[k] + rate * (lines.x[k] - plain[k]));
        ASSERT_EQ(std::bit_cast<uint32_t>(w[k]), std::bit_cast<uint32_t>(plain[k]))
            << "line " << k << " rate " << rate << " none masked " << none_masked;
      }
    }
  }
}

}  // namespace

namespace {

// Floats of every kind: zeros of both signs, subnormals, normals from tiny
// to huge (sums that overflow), infinities and NaNs. The NaNs are all the
// one the processor makes (inf - inf): which of two different NaNs an
// addition passes on depends on its operands' order, which the compiler
// may swap even in a plain loop.
float any_float(uint32_t& seed) {
  // Each value takes two draws: the top four bits of r pick the kind, and the seed after it
  // supplies the bits.
  seed = seed * 1103515245u + 12345u;
  const uint32_t r = seed;
  seed = seed * 1103515245u + 12345u;
  switch (r >> 28) {
    case 0: return (r & 1) ? -0.0f : 0.0f;
    case 1: return std::bit_cast<float>((seed & 0x807FFFFFu) | 1u);  // subnormal
    case 2: return (r & 1) ? -std::numeric_limits<float>::infinity() : std::numeric_limits<float>::infinity();
    case 3: return std::bit_cast<float>(0xFFC00000u);
    // The exponent field comes out as 252 or 253, below the 255 of infinity: the values are
    // finite, from 2^125 to just under 2^127, and a few of them added together overflow.
    case 4: return std::bit_cast<float>((seed & 0x80FFFFFFu) | 0x7E000000u);  // near the largest
    case 5: return std::bit_cast<float>((seed & 0x80FFFFFFu) | 0x00800000u);  // near the smallest normal
    default:
      return std::ldexp(static_cast<float>(seed >> 8) / 8388608.0f - 1.0f,
                        static_cast<int>(r >> 20 & 15) - 8);
  }
}

// blocks points into the buffer of store, so the pointers survive a move of the Grid but not a
// resize of store. turned is a separate copy in double and has to be turned again when a weight
// changes.
struct Grid {
  std::vector<std::array<float, kKohLines>> store;
  std::vector<float*> blocks;
  std::vector<double> turned;
};

// Draws from its own copy of the seed, so the caller must change the seed to get another grid.
Grid random_grid(int n, uint32_t seed, bool wild) {
  Grid g;
  g.store.resize(n);
  for (auto& w : g.store)
    for (float& v : w) {
      v = any_float(seed);
      // Mostly tame weights, so that most sums stay finite.
      if (!wild && !std::isfinite(v)) v = 0.5f;
    }
  for (auto& w : g.store) g.blocks.push_back(w.data());
  // Filled with -1 so that a tail place left unwritten by koh_turn_all does not pass for a zero
  // weight.
  g.turned.assign(koh_turned_size(n), -1.0);
  koh_turn_all(g.blocks.data(), n, g.turned.data());
  return g;
}

TEST_P(KohSums, TurnedCopyGivesThePlainBits) {
  uint32_t seed = 2024;
  for (bool wild : {false, true})
    for (int masked : {-1, 0, 7, 21, 99})
      for (int n : {1, 7, 8, 9, 127, 128, 129, 250, 980, 1100}) {
        Grid g = random_grid(n, seed += 17, wild);
        KohLines lines;
        for (int k = 0; k < kKohLines; ++k) {
          lines.x[k] = any_float(seed);
          lines.on[k] = masked == 99 ? (k % 3 != 1) : k != masked;
        }
        // Infinity or NaN times a zero weight is NaN, so the tail's sums can be zero only with
        // finite inputs.
        if (!wild)
          for (double& x : lines.x)
            if (!std::isfinite(x)) x = -0.25;
        const int pes = koh_turned_size(n) / kKohLines;
        // pes is n rounded up to what the copy has room for. The 9s show any sum the kernel fails
        // to write, in the tail as well.
        std::vector<float> dots(pes, 9.0f), squares(pes, 9.0f);
        koh_sum_turned(g.turned.data(), n, lines, dots.data());
        koh_sum_turned_squares(g.turned.data(), n, lines, squares.data());
        for (int i = 0; i < n; ++i) {
          ASSERT_EQ(std::bit_cast<uint32_t>(dots[i]),
                    std::bit_cast<uint32_t>(plain_sum(g.blocks[i], lines, false)))
              << "n " << n << " PE " << i << " masked " << masked << " wild " << wild;
          ASSERT_EQ(std::bit_cast<uint32_t>(squares[i]),
                    std::bit_cast<uint32_t>(plain_sum(g.blocks[i], lines, true)))
              << "n " << n << " PE " << i << " masked " << masked << " wild " << wild;
        }
        // The tail of the last group holds zero weights.
        for (int i = n; i < pes && !wild; ++i) {
          // A zero weight times a negative input is -0, and +0 plus -0 is +0, so a sum begun at +0
          // ends with every bit clear.
          ASSERT_EQ(std::bit_cast<uint32_t>(dots[i]), 0u) << "tail PE " << i << " of " << n;
          ASSERT_EQ(std::bit_cast<uint32_t>(squares[i]), 0u) << "tail PE " << i << " of " << n;
        }
      }
}

// The sums of squares of some blocks of a copy, in any order, are those of
// the whole copy.
TEST_P(KohSums, SquaresOfSomeBlocksAreThoseOfTheWholeCopy) {
  uint32_t seed = 99;
  for (bool wild : {false, true})
    for (int masked : {-1, 4, 99}) {
      const int n = 300;
      Grid g = random_grid(n, seed += 5, wild);
      KohLines lines;
      for (int k = 0; k < kKohLines; ++k) lines.on[k] = masked == 99 ? (k % 4 != 2) : k != masked;
      const int pes = koh_turned_size(n) / kKohLines;
      std::vector<float> all(pes);
      koh_sum_turned_squares(g.turned.data(), n, lines, all.data());
      for (int count : {0, 1, 2, 3, 7, 38}) {
        std::vector<int> blocks;
        // The blocks are out of order: a count of 3 asks for 3, 16 and 29.
        for (int b = 0; b < count; ++b) blocks.push_back((b * 13 + count) % (pes / kKohTurnedWidth));
        std::vector<float> some(static_cast<size_t>(count) * kKohTurnedWidth, 9.0f);
        // Results are packed by place in the list, not by block number: the block at place b fills
        // the eight floats from b * 8.
        koh_sum_turned_squares_of(g.turned.data(), blocks.data(), count, lines, some.data());
        for (int b = 0; b < count; ++b)
          for (int j = 0; j < kKohTurnedWidth; ++j)
            ASSERT_EQ(std::bit_cast<uint32_t>(some[static_cast<size_t>(b * kKohTurnedWidth + j)]),
                      std::bit_cast<uint32_t>(
                          all[static_cast<size_t>(blocks[static_cast<size_t>(b)] * kKohTurnedWidth + j)]))
                << "count " << count << " block " << blocks[static_cast<size_t>(b)] << " PE " << j;
      }
    }
}

TEST_P(KohSums, TurningABlockLeavesItsOtherPes) {
  const int n = 40;
  Grid g = random_grid(n, 5, true);
  std::array<float, kKohLines> fresh;
  for (int k = 0; k < kKohLines; ++k) fresh[k] = static_cast<float>(k) - 10.5f;
  // PEs 17 and 22 of block 2 get new weights; the rest of it stays.
  const float* w[kKohTurnedWidth] = {};
  // Block 2 holds PEs 16 to 23, so PE 17 is entry 1 and PE 22 entry 6. A null entry means that the
  // PE keeps what the copy holds.
  w[1] = fresh.data();
  w[6] = fresh.data();
  koh_turn_block(w, 2, g.turned.data());
  g.blocks[17] = g.blocks[22] = fresh.data();
  std::vector<double> want(koh_turned_size(n), 0.0);
  koh_turn_all(g.blocks.data(), n, want.data());
  for (std::size_t i = 0; i < want.size(); ++i)
    ASSERT_EQ(std::bit_cast<uint64_t>(g.turned[i]), std::bit_cast<uint64_t>(want[i])) << "double " << i;
  // A copy holds each weight as it is, line-major in blocks of eight.
  for (int i = 0; i < n; ++i)
    for (int k = 0; k < kKohLines; ++k)
      ASSERT_EQ(std::bit_cast<uint64_t>(want[(i / 8 * kKohLines + k) * 8 + i % 8]),
                std::bit_cast<uint64_t>(double{g.blocks[i][k]}))
          << "PE " << i << " line " << k;
}

}  // namespace

namespace {

TEST_P(KohSums, FiniteMeansNoInfinityAndNoNan) {
  const float specials[] = {std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                            std::numeric_limits<float>::quiet_NaN(), -std::numeric_limits<float>::quiet_NaN(),
                            std::bit_cast<float>(0x7F800001u)};
  for (int n : {0, 1, 7, 8, 9, 980}) {
    std::vector<float> v(n);
    uint32_t seed = 3;
    for (float& x : v) {
      x = any_float(seed);
      // The largest float takes their place, so that a check which merely adds the values up would
      // overflow and call a finite list infinite.
      if (!std::isfinite(x)) x = std::numeric_limits<float>::max();
    }
    EXPECT_TRUE(koh_all_finite(v.data(), n)) << n;
    // Steps of 3 share no factor with 8, so in the long list the bad value visits each of the
    // eight places of a group.
    for (int at = 0; at < n; at += 3)
      for (float s : specials) {
        const float keep = v[at];
        v[at] = s;
        ASSERT_FALSE(koh_all_finite(v.data(), n)) << "n " << n << " at " << at << " " << s;
        v[at] = keep;
      }
  }
}

TEST_P(KohSums, StridedStoresWriteOnlyTheirFields) {
  struct Record {
    int16_t a;
    float field;
    void* p;
  };
  static_assert(sizeof(Record) == 16);
  // Every place of the first record on a 64-byte line, records before and
  // after the n left alone.
  for (int shift = 0; shift < 4; ++shift)
    for (int n : {0, 1, 3, 4, 5, 8, 9, 49, 50}) {
      std::vector<Record> records(n + 8);
      // Each record carries its own index and address, which show a write that strays; -1 cannot
      // be mistaken for a stored value, as those start at 0.5.
      for (int i = 0; i < n + 8; ++i) records[i] = {static_cast<int16_t>(i), -1.0f, &records[i]};
      std::vector<float> v(n);
      for (int i = 0; i < n; ++i) v[i] = static_cast<float>(i) + 0.5f;
      koh_store_strided(v.data(), n, reinterpret_cast<unsigned char*>(records.data() + shift), sizeof(Record),
                        offsetof(Record, field));
      for (int i = 0; i < n + 8; ++i) {
        const bool stored = i >= shift && i < shift + n;
        ASSERT_EQ(records[i].a, i) << "n " << n << " shift " << shift;
        ASSERT_EQ(records[i].p, &records[i]) << "n " << n << " shift " << shift;
        ASSERT_EQ(records[i].field, stored ? v[i - shift] : -1.0f)
            << "n " << n << " shift " << shift << " record " << i;
      }
    }
}

}  // namespace
