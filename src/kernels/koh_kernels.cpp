/*
 * Sums weight-times-input products or squared weights over the unmasked ones of 22 lines for many
 * PEs, finds the first largest positive value, and moves weights toward an input. The entry points
 * ask kernel_set() at the call and pass the work to a plain loop or to its vector form. Sums read
 * either the PEs' own float blocks, transposed on the fly, or a turned copy in doubles where the
 * same line of eight PEs lies side by side. Moving weights changes the float blocks alone, so a
 * turned copy holds the old weights until koh_turn_all or koh_turn_block runs again.
 */
#include "kernels/koh_kernels.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>

#include "kernels/turn8.h"
#endif

namespace {

// 22 lines make five groups of four and a pair. The vector code below relies on that pair: its
// tail loads and stores take exactly two floats, so another remainder would need other tails.
constexpr int kLines = kKernelRows;

// ---- The plain loops, the reference of every kernel.

template <bool Squares>
float sum_plain(const float* w, const KohLines& lines) {
  // The sum is float32 between steps, so the order of the lines is part of the result: 16777216 +
  // 1 is exact in double but rounds back to 16777216 here, and the lost 1 does not return.
  float s = 0.0f;
  for (int k = 0; k < kLines; ++k) {
    // A masked line is skipped, not multiplied by zero, because an infinite or NaN weight there
    // would turn the sum into NaN.
    if (!lines.on[k]) continue;
    const double v = w[k];
    s = static_cast<float>(s + v * (Squares ? v : lines.x[k]));
  }
  return s;
}

template <bool Squares>
void sums_plain(const float* const* blocks, int n, const KohLines& lines, float* out) {
  for (int i = 0; i < n; ++i) out[i] = sum_plain<Squares>(blocks[i], lines);
}

// The search starts from 0.0 with a strict comparison: ties keep the earliest place, NaNs lose,
// and the result is -1 when nothing is above zero or n is 0. For example {0.5, 2, 2} gives 1 and
// {-1, 0} gives -1.
int first_max_plain(const float* v, int n) {
  float best = 0.0f;
  int at = -1;
  for (int i = 0; i < n; ++i)
    if (v[i] > best) {
      best = v[i];
      at = i;
    }
  return at;
}

// ---- The turned copy.

constexpr int kWidth = kKohTurnedWidth;
// With eight PEs to a block this is 22 * 8 = 176 doubles, the distance from a line in one block to
// the same line in the next.
constexpr int kBlockDoubles = kLines * kWidth;

std::size_t turned_index(int i, int k) {
  return (static_cast<std::size_t>(i / kWidth) * kLines + k) * kWidth + i % kWidth;
}

// The PEs a copy of n holds, its tail included.
int turned_pes(int n) { return koh_turned_size(n) / kLines; }

// A null entry leaves its column of the block as it was, so a caller can refresh a few PEs of a
// block and keep the rest.
void turn_block_plain(const float* const* w, int block, double* turned) {
  double* t = turned + static_cast<std::size_t>(block) * kBlockDoubles;
  for (int j = 0; j < kWidth; ++j)
    if (w[j] != nullptr)
      for (int k = 0; k < kLines; ++k) t[k * kWidth + j] = w[j][k];
}

// Writes a sum for the padding PEs too, as the vector forms do, so out needs room for
// turned_pes(n) floats, not just n.
template <bool Squares>
void sum_turned_plain(const double* t, int n, const KohLines& lines, float* out) {
  for (int i = 0; i < turned_pes(n); ++i) {
    float s = 0.0f;
    for (int k = 0; k < kLines; ++k) {
      if (!lines.on[k]) continue;
      const double v = t[turned_index(i, k)];
      s = static_cast<float>(s + v * (Squares ? v : lines.x[k]));
    }
    out[i] = s;
  }
}

// Results are packed by place in the list, not by block number: for blocks {5, 2}, block 5 fills
// out[0..7] and block 2 fills out[8..15].
void sum_squares_of_plain(const double* t, const int* blocks, int count, const KohLines& lines, float* out) {
  for (int b = 0; b < count; ++b)
    for (int j = 0; j < kWidth; ++j) {
      const double* block = t + static_cast<std::size_t>(blocks[b]) * kBlockDoubles;
      float s = 0.0f;
      for (int k = 0; k < kLines; ++k) {
        if (!lines.on[k]) continue;
        const double v = block[k * kWidth + j];
        s = static_cast<float>(s + v * v);
      }
      out[kWidth * b + j] = s;
    }
}

bool all_finite_plain(const float* v, int n) {
  for (int i = 0; i < n; ++i)
    if (!(v[i] - v[i] == 0.0f)) return false;  // inf - inf and NaNs are NaN
  return true;
}

// The copy goes through memcpy because a field inside a record need not be aligned for a float.
// The product with stride is widened first so that it cannot overflow int.
void store_strided_plain(const float* v, int n, unsigned char* records, int stride, int offset) {
  for (int i = 0; i < n; ++i)
    std::memcpy(records + static_cast<std::ptrdiff_t>(i) * stride + offset, v + i, sizeof(float));
}

void move_plain(float* w, const KohLines& lines, double rate) {
  for (int k = 0; k < kLines; ++k) {
    if (!lines.on[k]) continue;
    const double wk = w[k];
    // The difference, the product and the sum are taken in double and rounded once to float32.
    // With w = 1, x = 3 and rate = 0.25 the new weight is 1.5.
    w[k] = static_cast<float>(wk + rate * (lines.x[k] - wk));
  }
}

#if defined(__x86_64__)

// Gives the vector loads something readable where a PE is absent. What is computed from it is then
// masked off or dropped.
const float kZeroBlock[kLines] = {};

// Lines first..first+3 of four blocks, turned so that t[i] holds line
// first + i of each; at the end of a block only two lines are left.
[[gnu::always_inline]] inline void turn(const float* const* w, int first, __m128* t) {
  if (first + 4 <= kLines) {
    t[0] = _mm_loadu_ps(w[0] + first);
    t[1] = _mm_loadu_ps(w[1] + first);
    t[2] = _mm_loadu_ps(w[2] + first);
    t[3] = _mm_loadu_ps(w[3] + first);
  } else {
    for (int j = 0; j < 4; ++j)
      t[j] = _mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(w[j] + first)));
  }
  _MM_TRANSPOSE4_PS(t[0], t[1], t[2], t[3]);
}

// ---- SSE2: 16 PEs side by side, two lanes of doubles per register.

[[gnu::always_inline]] inline __m128d add_sse(__m128d s, __m128 t, __m128d x, bool squares) {
  const __m128d v = _mm_cvtps_pd(t);
  // Narrowing and widening again is the float32 rounding of the plain loop. The register keeps
  // doubles that hold float values, ready for the next addition.
  return _mm_cvtps_pd(_mm_cvtpd_ps(_mm_add_pd(s, _mm_mul_pd(v, squares ? v : x))));
}

template <bool Squares>
void side_by_side_sse(const float* const* w, const KohLines& lines, float* out) {
  // Two PEs per register: s[2 * g] holds PEs 4g and 4g + 1, s[2 * g + 1] holds 4g + 2 and 4g + 3.
  __m128d s[8];
  for (auto& h : s) h = _mm_setzero_pd();
  for (int first = 0; first < kLines; first += 4) {
    __m128 t[4][4];
    for (int g = 0; g < 4; ++g) turn(w + 4 * g, first, t[g]);
    // Four lines per round, but two in the last one, where first is 20.
    const int count = first + 4 <= kLines ? 4 : kLines - first;
    for (int i = 0; i < count; ++i) {
      if (!lines.on[first + i]) continue;
      const __m128d x = _mm_set1_pd(lines.x[first + i]);
      for (int g = 0; g < 4; ++g) {
        s[2 * g] = add_sse(s[2 * g], t[g][i], x, Squares);
        // The conversion to double reads the low two floats, so the upper pair is moved down
        // first.
        s[2 * g + 1] = add_sse(s[2 * g + 1], _mm_movehl_ps(t[g][i], t[g][i]), x, Squares);
      }
    }
  }
  // The sums were already rounded to float32 at their last step, so this narrowing loses nothing.
  for (int g = 0; g < 4; ++g)
    _mm_storeu_ps(out + 4 * g, _mm_movelh_ps(_mm_cvtpd_ps(s[2 * g]), _mm_cvtpd_ps(s[2 * g + 1])));
}

// ---- AVX2: 16 PEs side by side, four vectors of four. Each line steps all
// four sums before the next line, so that their conversions overlap; the
// product is a separate multiplication, off the chain of additions.

#define KOH_WIDE __attribute__((target("avx2")))

// Adds one line's product to four running sums, with the same rounding trip through float32 as
// add_sse.
[[gnu::always_inline]] KOH_WIDE inline __m256d add_avx(__m256d s, __m128 t, __m256d x) {
  const __m256d v = _mm256_cvtps_pd(t);
  return _mm256_cvtps_pd(_mm256_cvtpd_ps(_mm256_add_pd(s, _mm256_mul_pd(v, x))));
}

[[gnu::always_inline]] KOH_WIDE inline __m256d add_square_avx(__m256d s, __m128 t) {
  const __m256d v = _mm256_cvtps_pd(t);
  return _mm256_cvtps_pd(_mm256_cvtpd_ps(_mm256_add_pd(s, _mm256_mul_pd(v, v))));
}

constexpr int kWideSide = 16;

// Reads sixteen block pointers and writes sixteen floats, whatever the caller has to fill;
// in_groups supplies the missing ones.
template <bool Squares>
KOH_WIDE void side_by_side_avx(const float* const* w, const KohLines& lines, float* out) {
  __m256d s0 = _mm256_setzero_pd(), s1 = s0, s2 = s0, s3 = s0;
  for (int first = 0; first < kLines; first += 4) {
    __m128 t0[4], t1[4], t2[4], t3[4];
    turn(w, first, t0);
    turn(w + 4, first, t1);
    turn(w + 8, first, t2);
    turn(w + 12, first, t3);
    const int count = first + 4 <= kLines ? 4 : kLines - first;
    for (int i = 0; i < count; ++i) {
      if (!lines.on[first + i]) continue;
      // Decided at compile time, so the squares form does not load the input value at all.
      if constexpr (Squares) {
        s0 = add_square_avx(s0, t0[i]);
        s1 = add_square_avx(s1, t1[i]);
        s2 = add_square_avx(s2, t2[i]);
        s3 = add_square_avx(s3, t3[i]);
      } else {
        const __m256d x = _mm256_set1_pd(lines.x[first + i]);
        s0 = add_avx(s0, t0[i], x);
        s1 = add_avx(s1, t1[i], x);
        s2 = add_avx(s2, t2[i], x);
        s3 = add_avx(s3, t3[i], x);
      }
    }
  }
  _mm_storeu_ps(out, _mm256_cvtpd_ps(s0));
  _mm_storeu_ps(out + 4, _mm256_cvtpd_ps(s1));
  _mm_storeu_ps(out + 8, _mm256_cvtpd_ps(s2));
  _mm_storeu_ps(out + 12, _mm256_cvtpd_ps(s3));
}

// ---- AVX-512: 32 PEs side by side, four vectors of eight doubles, whose
// conversions this processor runs at a far higher rate per lane.

#define KOH_512 __attribute__((target("avx512f,avx512vl,avx2")))

constexpr int kSide512 = 32;

[[gnu::always_inline]] KOH_512 inline __m512d add_512(__m512d s, __m256 t, __m512d x, bool squares) {
  // The zero-masked forms: the plain ones trip a false warning of GCC 12.
  const __m512d v = _mm512_maskz_cvtps_pd(0xFF, t);
  // A mask of 0xFF keeps all eight lanes, so the values are those of the unmasked conversions.
  return _mm512_maskz_cvtps_pd(
      0xFF, _mm512_maskz_cvtpd_ps(0xFF, _mm512_add_pd(s, _mm512_mul_pd(v, squares ? v : x))));
}

template <bool Squares>
KOH_512 void side_by_side_512(const float* const* w, const KohLines& lines, float* out) {
  constexpr int kGroups = kSide512 / 8;
  __m512d sum[kGroups];
  for (auto& g : sum) g = _mm512_setzero_pd();
  for (int first = 0; first < kLines; first += 4) {
    __m256 t[kGroups][4];
    // As used below, t[g][i] must hold line first + i of PEs 8g to 8g + 7, in that order, since
    // the sums are stored in the order of the block pointers.
    for (int g = 0; g < kGroups; ++g) turn8(w + 8 * g, first, t[g]);
    const int count = first + 4 <= kLines ? 4 : kLines - first;
    for (int i = 0; i < count; ++i) {
      if (!lines.on[first + i]) continue;
      const __m512d x = _mm512_set1_pd(lines.x[first + i]);
      for (int g = 0; g < kGroups; ++g) sum[g] = add_512(sum[g], t[g][i], x, Squares);
    }
  }
  for (int g = 0; g < kGroups; ++g) _mm256_storeu_ps(out + 8 * g, _mm512_maskz_cvtpd_ps(0xFF, sum[g]));
}

// The unmasked lines, in order; returns their count.
int active_lines(const KohLines& lines, int* active) {
  int m = 0;
  for (int k = 0; k < kLines; ++k)
    if (lines.on[k]) active[m++] = k;
  return m;
}

// Four lines at a time by turn8, the PEs without weights masked off.
KOH_512 void turn_block_512(const float* const* w, int block, double* turned) {
  const float* p[8];
  // Bit j is set when PE j has weights: with w[0] and w[3] alone, keep is 1 + 8 = 9.
  __mmask8 keep = 0;
  for (int j = 0; j < 8; ++j) {
    p[j] = w[j] != nullptr ? w[j] : kZeroBlock;
    if (w[j] != nullptr) keep = static_cast<__mmask8>(keep | (1u << j));
  }
  double* t = turned + static_cast<std::size_t>(block) * kBlockDoubles;
  for (int first = 0; first < kLines; first += 4) {
    __m256 lines4[4];
    turn8(p, first, lines4);
    const int count = first + 4 <= kLines ? 4 : kLines - first;
    for (int i = 0; i < count; ++i) {
      const __m512d v = _mm512_maskz_cvtps_pd(0xFF, lines4[i]);
      // A whole block takes the plain store; otherwise the masked store leaves the columns of null
      // PEs untouched in the copy.
      if (keep == 0xFF)
        _mm512_storeu_pd(t + (first + i) * kWidth, v);
      else
        _mm512_mask_storeu_pd(t + (first + i) * kWidth, keep, v);
    }
  }
}

// ---- The turned copy, one group of kKohTurnedGroup blocks after another:
// 128 PEs in flight, whose round trips through float32 overlap. A weight is
// already a double, so each term is a multiplication and an addition.

template <bool Squares>
KOH_512 void sum_turned_512(const double* t, int n, const KohLines& lines, float* out) {
  // The mask is resolved once into a list, so the inner loops run over the lines in use with no
  // test per line and group.
  int active[kLines];
  const int m = active_lines(lines, active);
  const int blocks = turned_pes(n) / kWidth;
  // There is no remainder loop: the padded copy must be a whole number of groups, or the last
  // round would read past its end. out must have room for the padding as well.
  for (int b = 0; b < blocks; b += kKohTurnedGroup) {
    const double* group = t + static_cast<std::size_t>(b) * kBlockDoubles;
    __m512d s[kKohTurnedGroup];
    for (auto& v : s) v = _mm512_setzero_pd();
    for (int a = 0; a < m; ++a) {
      const int k = active[a];
      const __m512d x = _mm512_set1_pd(lines.x[k]);
      // Points at line k of the group's first block; steps of kBlockDoubles from here reach the
      // same line in the following blocks.
      const double* row = group + k * kWidth;
#pragma GCC unroll 16
      for (int g = 0; g < kKohTurnedGroup; ++g) {
        const __m512d w = _mm512_loadu_pd(row + g * kBlockDoubles);
        const __m512d y = _mm512_add_pd(s[g], _mm512_mul_pd(w, Squares ? w : x));
        s[g] = _mm512_maskz_cvtps_pd(0xFF, _mm512_maskz_cvtpd_ps(0xFF, y));
      }
    }
    for (int g = 0; g < kKohTurnedGroup; ++g)
      _mm256_storeu_ps(out + kWidth * (b + g), _mm512_maskz_cvtpd_ps(0xFF, s[g]));
  }
}

// kBlocks blocks at a time, two vectors each, so that the chains of the
// sums (an addition and the round trip through float32) overlap; the
// product is a separate multiplication, off the chain. The blocks past the
// last whole kBlocks in twos.
template <bool Squares, int kBlocks>
[[gnu::always_inline]] KOH_WIDE inline void sum_turned_avx2_blocks(const double* group, int m,
                                                                   const int* active, const KohLines& lines,
                                                                   float* out) {
  // Two vectors of four doubles cover the eight PEs of a block.
  __m256d s[2 * kBlocks];
  for (auto& v : s) v = _mm256_setzero_pd();
  for (int a = 0; a < m; ++a) {
    const int k = active[a];
    const __m256d x = _mm256_set1_pd(lines.x[k]);
    const double* row = group + k * kWidth;
#pragma GCC unroll 12
    for (int h = 0; h < 2 * kBlocks; ++h) {
      // h / 2 picks the block and h % 2 its lower or upper four PEs. For h = 5 that is block 2,
      // upper half: 2 * 176 + 4 = 356 doubles past row.
      const double* w = row + (h / 2) * kBlockDoubles + (h % 2) * 4;
      const __m256d v = _mm256_loadu_pd(w);
      const __m256d y = _mm256_add_pd(s[h], _mm256_mul_pd(v, Squares ? v : x));
      s[h] = _mm256_cvtps_pd(_mm256_cvtpd_ps(y));
    }
  }
#pragma GCC unroll 12
  for (int h = 0; h < 2 * kBlocks; ++h) _mm_storeu_ps(out + 4 * h, _mm256_cvtpd_ps(s[h]));
}

#define KOH_FMA __attribute__((target("avx2,fma")))

template <bool Squares>
KOH_WIDE void sum_turned_avx2(const double* t, int n, const KohLines& lines, float* out) {
  constexpr int kBlocks = 6;
  int active[kLines];
  const int m = active_lines(lines, active);
  const int blocks = turned_pes(n) / kWidth;
  int b = 0;
  for (; b + kBlocks <= blocks; b += kBlocks)
    sum_turned_avx2_blocks<Squares, kBlocks>(t + static_cast<std::size_t>(b) * kBlockDoubles, m, active,
                                             lines, out + kWidth * b);
  // Steps of two need an even number of blocks left, which the padding must provide. With 16
  // blocks, two rounds of six are followed by two rounds of two.
  for (; b < blocks; b += 2)
    sum_turned_avx2_blocks<Squares, 2>(t + static_cast<std::size_t>(b) * kBlockDoubles, m, active, lines,
                                       out + kWidth * b);
}

// Four lines of four PEs at a time, turned in registers and converted; the
// PEs without weights are left as they are.
KOH_WIDE void turn_block_avx2(const float* const* w, int block, double* turned) {
  double* t = turned + static_cast<std::size_t>(block) * kBlockDoubles;
  // A block is eight PEs wide and a vector holds four doubles, so the lower and upper four PEs are
  // turned separately.
  for (int half = 0; half < 2; ++half) {
    const float* p[4];
    alignas(32) int64_t keep[4];
    bool any = false, all = true;
    for (int j = 0; j < 4; ++j) {
      const float* src = w[4 * half + j];
      p[j] = src != nullptr ? src : kZeroBlock;
      // All bits set selects the new value in the blend, which looks at the top bit of each 64-bit
      // lane; 0 keeps the old one.
      keep[j] = src != nullptr ? -1 : 0;
      any = any || src != nullptr;
      all = all && src != nullptr;
    }
    // With no weights in this half there is nothing to change, so its part of the copy is not
    // touched.
    if (!any) continue;
    // The blend further down writes old values back for the null PEs. Two threads must therefore
    // not turn different PEs of the same half at the same time.
    const __m256i mask = _mm256_load_si256(reinterpret_cast<const __m256i*>(keep));
    double* out = t + 4 * half;
    for (int first = 0; first < kLines; first += 4) {
      __m128 l[4];
      turn(p, first, l);
      const int count = first + 4 <= kLines ? 4 : kLines - first;
      for (int q = 0; q < count; ++q) {
        const __m256d v = _mm256_cvtps_pd(l[q]);
        double* at = out + (first + q) * kWidth;
        // A blend with what the copy holds, not a masked store (slow on
        // some processors).
        _mm256_storeu_pd(at, all ? v : _mm256_blendv_pd(_mm256_loadu_pd(at), v, _mm256_castsi256_pd(mask)));
      }
    }
  }
}

// Four floats at a time, each stored straight from its lane.
KOH_WIDE void store_strided_avx2(const float* v, int n, unsigned char* records, int stride, int offset) {
  int i = 0;
  unsigned char* at = records + offset;
  for (; i + 4 <= n; i += 4, at += 4 * static_cast<std::ptrdiff_t>(stride)) {
    const __m128 f = _mm_loadu_ps(v + i);
    // The lanes are taken out as integers holding the float's bits, and memcpy puts those bits in
    // the records unchanged.
    const int b1 = _mm_extract_ps(f, 1), b2 = _mm_extract_ps(f, 2), b3 = _mm_extract_ps(f, 3);
    _mm_store_ss(reinterpret_cast<float*>(at), f);
    std::memcpy(at + stride, &b1, sizeof b1);
    std::memcpy(at + 2 * static_cast<std::ptrdiff_t>(stride), &b2, sizeof b2);
    std::memcpy(at + 3 * static_cast<std::ptrdiff_t>(stride), &b3, sizeof b3);
  }
  // Both pointers advance by i so that the rest lines up: with n = 10 the vectors store values 0
  // to 7 and this call stores 8 and 9.
  store_strided_plain(v + i, n - i, records + static_cast<std::ptrdiff_t>(i) * stride, stride, offset);
}

// Two blocks of the list at a time, two vectors each.
KOH_FMA void sum_squares_of_avx2(const double* t, const int* blocks, int count, const KohLines& lines,
                                 float* out) {
  int active[kLines];
  const int m = active_lines(lines, active);
  int b = 0;
  for (; b + 2 <= count; b += 2) {
    // The list may name blocks in any order, so the two blocks of a round need not be neighbours
    // and each gets its own base pointer.
    const double* g0 = t + static_cast<std::size_t>(blocks[b]) * kBlockDoubles;
    const double* g1 = t + static_cast<std::size_t>(blocks[b + 1]) * kBlockDoubles;
    __m256d s0 = _mm256_setzero_pd(), s1 = s0, s2 = s0, s3 = s0;
    for (int a = 0; a < m; ++a) {
      const int k = active[a] * kWidth;
      const __m256d v0 = _mm256_loadu_pd(g0 + k), v1 = _mm256_loadu_pd(g0 + k + 4);
      const __m256d v2 = _mm256_loadu_pd(g1 + k), v3 = _mm256_loadu_pd(g1 + k + 4);
      // Fusing is allowed here because the copy holds widened floats: the square of a 24-bit
      // significand needs at most 48 bits, fits a double exactly, and leaves the addition as the
      // one rounding in double.
      s0 = _mm256_cvtps_pd(_mm256_cvtpd_ps(_mm256_fmadd_pd(v0, v0, s0)));
      s1 = _mm256_cvtps_pd(_mm256_cvtpd_ps(_mm256_fmadd_pd(v1, v1, s1)));
      s2 = _mm256_cvtps_pd(_mm256_cvtpd_ps(_mm256_fmadd_pd(v2, v2, s2)));
      s3 = _mm256_cvtps_pd(_mm256_cvtpd_ps(_mm256_fmadd_pd(v3, v3, s3)));
    }
    _mm_storeu_ps(out + kWidth * b, _mm256_cvtpd_ps(s0));
    _mm_storeu_ps(out + kWidth * b + 4, _mm256_cvtpd_ps(s1));
    _mm_storeu_ps(out + kWidth * b + 8, _mm256_cvtpd_ps(s2));
    _mm_storeu_ps(out + kWidth * b + 12, _mm256_cvtpd_ps(s3));
  }
  // An odd count leaves one block, done by the plain loop with the same bits.
  if (b < count) sum_squares_of_plain(t, blocks + b, count - b, lines, out + kWidth * b);
}

// Two blocks at a time, four vectors of two each.
template <bool Squares>
void sum_turned_sse2(const double* t, int n, const KohLines& lines, float* out) {
  constexpr int kBlocks = 2;
  int active[kLines];
  const int m = active_lines(lines, active);
  const int blocks = turned_pes(n) / kWidth;
  // Blocks are taken in pairs without a remainder, so this form too depends on the copy's padding.
  for (int b = 0; b < blocks; b += kBlocks) {
    const double* group = t + static_cast<std::size_t>(b) * kBlockDoubles;
    __m128d s[4 * kBlocks];
    for (auto& v : s) v = _mm_setzero_pd();
    for (int a = 0; a < m; ++a) {
      const int k = active[a];
      const __m128d x = _mm_set1_pd(lines.x[k]);
      const double* row = group + k * kWidth;
#pragma GCC unroll 8
      for (int h = 0; h < 4 * kBlocks; ++h) {
        // h / 4 picks the block and h % 4 the pair of PEs in it: h = 6 is block 1, PEs 4 and 5, so
        // 176 + 4 = 180 doubles past row.
        const double* w = row + (h / 4) * kBlockDoubles + (h % 4) * 2;
        const __m128d v = _mm_loadu_pd(w);
        const __m128d y = _mm_add_pd(s[h], _mm_mul_pd(v, Squares ? v : x));
        s[h] = _mm_cvtps_pd(_mm_cvtpd_ps(y));
      }
    }
    // Two registers make four floats. At h = 4 the target is 8 floats on, the first PE of the
    // second block.
    for (int h = 0; h < 4 * kBlocks; h += 2)
      _mm_storeu_ps(out + kWidth * b + 2 * h, _mm_movelh_ps(_mm_cvtpd_ps(s[h]), _mm_cvtpd_ps(s[h + 1])));
  }
}

// Whole groups of side PEs, then the last few in company of zero blocks.
template <int Side, typename Fn>
void in_groups(const float* const* blocks, int n, const KohLines& lines, float* out, Fn side) {
  // For n = 20 and Side = 16, the first 16 PEs write straight to out. The last 4 run beside 12
  // zero blocks into the scratch array s, and 4 results are copied, so out is not written past n.
  int i = 0;
  for (; i + Side <= n; i += Side) side(blocks + i, lines, out + i);
  if (i == n) return;
  const float* w[Side];
  float s[Side];
  for (int j = 0; j < Side; ++j) w[j] = i + j < n ? blocks[i + j] : kZeroBlock;
  side(w, lines, s);
  for (int j = 0; i + j < n; ++j) out[i + j] = s[j];
}

template <bool Squares>
void sums_x86(const float* const* blocks, int n, const KohLines& lines, float* out) {
  if (n == 1) {  // a single PE gains nothing from company
    out[0] = sum_plain<Squares>(blocks[0], lines);
    return;
  }
  // The callers send the portable set to the plain loops before coming here, so the final else
  // means SSE2.
  if (kernel_set() == KernelSet::avx512)
    in_groups<kSide512>(blocks, n, lines, out, side_by_side_512<Squares>);
  else if (kernel_set() == KernelSet::avx2)
    in_groups<kWideSide>(blocks, n, lines, out, side_by_side_avx<Squares>);
  else
    in_groups<16>(blocks, n, lines, out, side_by_side_sse<Squares>);
}

// The largest value above 0.0 (the maximum instruction keeps its second
// operand when the first is a NaN), then the first place that holds it.
int first_max_sse2(const float* v, int n) {
  // Starting from zero means values at or below zero cannot win, as in the plain loop. The loaded
  // values go first in the maximum so that a NaN among them gives way to the best so far.
  __m128 best4 = _mm_setzero_ps();
  int i = 0;
  for (; i + 4 <= n; i += 4) best4 = _mm_max_ps(_mm_loadu_ps(v + i), best4);
  float lanes[4];
  _mm_storeu_ps(lanes, best4);
  float best = 0.0f;
  for (float b : lanes)
    if (b > best) best = b;
  for (; i < n; ++i)
    if (v[i] > best) best = v[i];
  // Without this test a best of 0.0 would match a zero in the second pass and return its index
  // instead of -1.
  if (!(best > 0.0f)) return -1;
  const __m128 b4 = _mm_set1_ps(best);
  for (i = 0; i + 4 <= n; i += 4) {
    const int hit = _mm_movemask_ps(_mm_cmpeq_ps(_mm_loadu_ps(v + i), b4));
    // The lowest set bit is the earliest lane: a hit of 12 (binary 1100) has two trailing zeros,
    // giving i + 2.
    if (hit != 0) return i + __builtin_ctz(static_cast<unsigned>(hit));
  }
  for (; i < n; ++i)
    if (v[i] == best) return i;
  return -1;
}

// The same two passes as first_max_sse2, eight values at a time.
KOH_WIDE int first_max_avx2(const float* v, int n) {
  __m256 best8 = _mm256_setzero_ps();
  int i = 0;
  for (; i + 8 <= n; i += 8) best8 = _mm256_max_ps(_mm256_loadu_ps(v + i), best8);
  float lanes[8];
  _mm256_storeu_ps(lanes, best8);
  float best = 0.0f;
  for (float b : lanes)
    if (b > best) best = b;
  for (; i < n; ++i)
    if (v[i] > best) best = v[i];
  if (!(best > 0.0f)) return -1;
  const __m256 b8 = _mm256_set1_ps(best);
  for (i = 0; i + 8 <= n; i += 8) {
    // The ordered comparison is false for NaN lanes, so they cannot be reported as the place of
    // the maximum.
    const int hit = _mm256_movemask_ps(_mm256_cmp_ps(_mm256_loadu_ps(v + i), b8, _CMP_EQ_OQ));
    if (hit != 0) return i + __builtin_ctz(static_cast<unsigned>(hit));
  }
  for (; i < n; ++i)
    if (v[i] == best) return i;
  return -1;
}

KOH_WIDE bool all_finite_avx2(const float* v, int n) {
  // These are the exponent bits of a float32; all of them set marks an infinity or a NaN, whatever
  // the sign and fraction.
  const __m256i exponent = _mm256_set1_epi32(0x7F800000);
  __m256i odd = _mm256_setzero_si256();
  int i = 0;
  for (; i + 8 <= n; i += 8) {
    const __m256i e = _mm256_and_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(v + i)), exponent);
    odd = _mm256_or_si256(odd, _mm256_cmpeq_epi32(e, exponent));
  }
  // odd has gathered the hits of the whole vector loop, which has no early exit. It must be zero,
  // and the last n - i values must pass the plain test; an empty input passes.
  return _mm256_testz_si256(odd, odd) && all_finite_plain(v + i, n - i);
}

// Records of 16 bytes, four at a time: their 64 bytes read, the four floats
// blended into the field's lane of each, and the whole written back. The
// records before the first on a 64-byte line, and the last few, one at a
// time, so that every vector is one whole line.
KOH_512 void store_strided_16(const float* v, int n, unsigned char* records, int offset) {
  int i = 0;
  while (i < n && reinterpret_cast<std::uintptr_t>(records + 16 * i) % 64 != 0) ++i;
  // Handles the i records ahead of the first 64-byte boundary: two of them if records starts 32
  // bytes past one. If no record falls on a boundary, i has reached n and this call does all the
  // work.
  store_strided_plain(v, i, records, 16, offset);
  // One float lane in each of four records: offset 4 shifts 0x1111 to 0x2222, which selects lanes
  // 1, 5, 9 and 13.
  const auto lanes = static_cast<__mmask16>(0x1111u << (offset / 4));
  for (; i + 4 <= n; i += 4) {
    float* at = reinterpret_cast<float*>(records + 16 * i);
    const __m512 old = _mm512_load_ps(at);
    // Expansion puts the four values in the selected lanes in order and takes the other lanes from
    // old. The neighbouring fields are rewritten too, so no other thread may be changing them in
    // these records meanwhile.
    _mm512_store_ps(at, _mm512_mask_expand_ps(old, lanes, _mm512_castps128_ps512(_mm_loadu_ps(v + i))));
  }
  store_strided_plain(v + i, n - i, records + 16 * i, 16, offset);
}

// Four lines at a time, each lane the same expression as alone; no fused
// multiply-add, since rate * (x - w) is rounded before the addition.
void move_sse2(float* w, const KohLines& lines, double rate) {
  // No mask is looked at here: all 22 lines move, so this form is right only when
  // lines.none_masked holds.
  const __m128d r = _mm_set1_pd(rate);
  int k = 0;
  for (; k + 4 <= kLines; k += 4) {
    const __m128 w4 = _mm_loadu_ps(w + k);
    const __m128d lo = _mm_cvtps_pd(w4);
    const __m128d hi = _mm_cvtps_pd(_mm_movehl_ps(w4, w4));
    const __m128d new_lo = _mm_add_pd(lo, _mm_mul_pd(r, _mm_sub_pd(_mm_loadu_pd(&lines.x[k]), lo)));
    const __m128d new_hi = _mm_add_pd(hi, _mm_mul_pd(r, _mm_sub_pd(_mm_loadu_pd(&lines.x[k + 2]), hi)));
    _mm_storeu_ps(w + k, _mm_movelh_ps(_mm_cvtpd_ps(new_lo), _mm_cvtpd_ps(new_hi)));
  }
  for (; k < kLines; ++k) {
    const double wk = w[k];
    w[k] = static_cast<float>(wk + rate * (lines.x[k] - wk));
  }
}

KOH_WIDE void move_avx2(float* const* blocks, const double* rates, int n, const KohLines& lines) {
  // The input is the same for all blocks, so it is loaded once and stays outside the loop over
  // them.
  __m256d x[kLines / 4];
  for (int q = 0; q < kLines / 4; ++q) x[q] = _mm256_loadu_pd(&lines.x[4 * q]);
  const __m128d x_tail = _mm_loadu_pd(&lines.x[kLines - 2]);
  for (int b = 0; b < n; ++b) {
    float* w = blocks[b];
    const __m256d r = _mm256_set1_pd(rates[b]);
    for (int q = 0; q < kLines / 4; ++q) {
      const __m256d wd = _mm256_cvtps_pd(_mm_loadu_ps(w + 4 * q));
      const __m256d moved = _mm256_add_pd(wd, _mm256_mul_pd(r, _mm256_sub_pd(x[q], wd)));
      _mm_storeu_ps(w + 4 * q, _mm256_cvtpd_ps(moved));
    }
    float* tail = w + kLines - 2;
    const __m128d wd = _mm_cvtps_pd(
        _mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(tail))));
    const __m128d moved = _mm_add_pd(wd, _mm_mul_pd(_mm256_castpd256_pd128(r), _mm_sub_pd(x_tail, wd)));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(tail), _mm_castps_si128(_mm_cvtpd_ps(moved)));
  }
}

#endif

}  // namespace

// Sums weight times input for n PEs from their float blocks. Exactly n floats are written to out,
// unlike the sums over the turned copy.
void koh_sum_products(float* const* blocks, int n, const KohLines& lines, float* out) {
#if defined(__x86_64__)
  if (kernel_set() != KernelSet::portable) return sums_x86<false>(blocks, n, lines, out);
#endif
  sums_plain<false>(blocks, n, lines, out);
}

void koh_sum_squares(float* const* blocks, int n, const KohLines& lines, float* out) {
#if defined(__x86_64__)
  if (kernel_set() != KernelSet::portable) return sums_x86<true>(blocks, n, lines, out);
#endif
  sums_plain<true>(blocks, n, lines, out);
}

void koh_turn_all(const float* const* blocks, int n, double* turned) {
  // Zeros for the tail, from the last block that is not whole.
  std::fill(turned + static_cast<std::size_t>(n / kWidth) * kBlockDoubles, turned + koh_turned_size(n), 0.0);
  // Null pointers fill up a last partial block, and koh_turn_block leaves those columns alone, so
  // the zeros must be written before this loop. With n = 20, block 2 gets PEs 16 to 19 and keeps
  // zeros in its other four columns.
  for (int b = 0; b * kWidth < n; ++b) {
    const float* w[kWidth];
    for (int j = 0; j < kWidth; ++j) w[j] = b * kWidth + j < n ? blocks[b * kWidth + j] : nullptr;
    koh_turn_block(w, b, turned);
  }
}

// Replaces the columns of one block from the weights in w, where a null entry means keep. The SSE2
// set has no form of its own and uses the plain loop.
void koh_turn_block(const float* const* w, int block, double* turned) {
#if defined(__x86_64__)
  if (kernel_set() == KernelSet::avx512) return turn_block_512(w, block, turned);
  if (kernel_set() == KernelSet::avx2) return turn_block_avx2(w, block, turned);
#endif
  turn_block_plain(w, block, turned);
}

namespace {
template <bool Squares>
void sums_turned(const double* turned, int n, const KohLines& lines, float* out) {
#if defined(__x86_64__)
  // The cases name the sets without a default, so a compiler warning can point here when a set is
  // added.
  switch (kernel_set()) {
    case KernelSet::avx512: return sum_turned_512<Squares>(turned, n, lines, out);
    case KernelSet::avx2: return sum_turned_avx2<Squares>(turned, n, lines, out);
    case KernelSet::sse2: return sum_turned_sse2<Squares>(turned, n, lines, out);
    case KernelSet::portable: break;
  }
#endif
  sum_turned_plain<Squares>(turned, n, lines, out);
}
}  // namespace

// turned must have been filled by koh_turn_all for the same n, and out must hold the padded number
// of PEs.
void koh_sum_turned(const double* turned, int n, const KohLines& lines, float* out) {
  sums_turned<false>(turned, n, lines, out);
}

void koh_sum_turned_squares(const double* turned, int n, const KohLines& lines, float* out) {
  sums_turned<true>(turned, n, lines, out);
}

void koh_sum_turned_squares_of(const double* turned, const int* blocks, int count, const KohLines& lines,
                               float* out) {
#if defined(__x86_64__)
  // The AVX2 form serves both wide sets. It uses fused multiply-adds, which is sound because
  // kernel_set.cpp accepts either set only on a processor with FMA.
  if (kernel_set() == KernelSet::avx2 || kernel_set() == KernelSet::avx512)
    return sum_squares_of_avx2(turned, blocks, count, lines, out);
#endif
  sum_squares_of_plain(turned, blocks, count, lines, out);
}

bool koh_all_finite(const float* v, int n) {
#if defined(__x86_64__)
  // Relies on the order of the KernelSet values: avx2 and everything wider compare as greater or
  // equal.
  if (kernel_set() >= KernelSet::avx2) return all_finite_avx2(v, n);
#endif
  return all_finite_plain(v, n);
}

void koh_store_strided(const float* v, int n, unsigned char* records, int stride, int offset) {
#if defined(__x86_64__)
  // The 64-byte form needs 16-byte records and a field filling one whole float lane. Under AVX-512
  // other layouts go to the plain loop, since the next test accepts AVX2 alone.
  if (stride == 16 && offset % 4 == 0 && offset >= 0 && offset < 16 && kernel_set() == KernelSet::avx512)
    return store_strided_16(v, n, records, offset);
  if (kernel_set() == KernelSet::avx2) return store_strided_avx2(v, n, records, stride, offset);
#endif
  store_strided_plain(v, n, records, stride, offset);
}

int koh_first_max(const float* v, int n) {
#if defined(__x86_64__)
  switch (kernel_set()) {
    case KernelSet::avx512:
    case KernelSet::avx2: return first_max_avx2(v, n);
    case KernelSet::sse2: return first_max_sse2(v, n);
    case KernelSet::portable: break;
  }
#endif
  return first_max_plain(v, n);
}

void koh_move_weights(float* w, const KohLines& lines, double rate) {
#if defined(__x86_64__)
  // The vector form moves all lines, so an input with a masked line must take the plain loop,
  // which leaves those weights alone.
  if (lines.none_masked && kernel_set() != KernelSet::portable) return move_sse2(w, lines, rate);
#endif
  move_plain(w, lines, rate);
}

void koh_move_blocks(float* const* blocks, const double* rates, int n, const KohLines& lines) {
#if defined(__x86_64__)
  // The AVX2 form is likewise for unmasked inputs. Otherwise the blocks go one by one through
  // koh_move_weights, which chooses again between the SSE2 and the plain form, each block with its
  // own rate.
  if (lines.none_masked && kernel_set() >= KernelSet::avx2) return move_avx2(blocks, rates, n, lines);
#endif
  for (int b = 0; b < n; ++b) koh_move_weights(blocks[b], lines, rates[b]);
}
