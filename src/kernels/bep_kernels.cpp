#include "kernels/bep_kernels.h"

#include <cstddef>
#include <cstring>
#include <limits>

#include "kernels/exp_steps.h"
#include "kernels/sigmoid.h"

#if defined(__x86_64__)
#include <immintrin.h>

#include "kernels/turn8.h"
#endif

namespace {

// A row ends at this count, not at kLaneRows: a load or store of four floats at index 20 would
// pass the end of a row by two.
constexpr int kRows = kKernelRows;

bool in_set(LaneSet s, int i) { return ((s >> i) & 1u) != 0; }

// ---- The plain loops: one PE after another, the reference of every kernel.

// Every lane (kAll: the set holds every lane), or only the lanes of a set.
template <bool kAll>
void sums_plain_set(const float* const* rows, const float* coef, int count, LaneSet lanes, LaneRow& sums) {
  for (int t = 0; t < count; ++t)
    for (int i = 0; i < kRows; ++i)
      if (kAll || in_set(lanes, i))
        sums[i] = static_cast<float>(sums[i] + static_cast<double>(rows[t][i]) * coef[t]);
}

void sums_plain(const float* const* rows, const float* coef, int count, LaneSet lanes, LaneRow& sums) {
  if (lanes == kEveryLane)
    sums_plain_set<true>(rows, coef, count, lanes, sums);
  else
    sums_plain_set<false>(rows, coef, count, lanes, sums);
}

template <bool kAll>
void update_plain_set(float* const* rows, const double* scale, int count, const LaneRow& x, LaneSet free) {
  for (int t = 0; t < count; ++t)
    for (int j = 0; j < kRows; ++j)
      if (kAll || in_set(free, j))
        rows[t][j] = rows[t][j] + static_cast<float>(scale[t] * static_cast<double>(x[j]));
}

void update_plain(float* const* rows, const double* scale, int count, const LaneRow& x, LaneSet free) {
  if (free == kEveryLane)
    update_plain_set<true>(rows, scale, count, x, free);
  else
    update_plain_set<false>(rows, scale, count, x, free);
}

// The sources as doubles, for the kernels that read them so.
LaneCoef as_doubles(const LaneRow& x) {
  LaneCoef lane;
  for (int j = 0; j < kLaneRows; ++j) lane[j] = x[j];
  return lane;
}

void across_plain(const float* const* w, int pes, LaneSet on, const float* x, LaneRow& sums) {
  for (int j = 0; j < kRows; ++j)
    if (in_set(on, j))
      for (int k = 0; k < pes; ++k)
        sums[k] = static_cast<float>(sums[k] + static_cast<double>(w[k][j]) * x[j]);
}

void sigmoid_plain(const LaneRow& x, int count, float gain, int range, LaneRow& out) {
  for (int i = 0; i < count; ++i) out[i] = sigmoid(x[i], gain, range);
}

// The sigmoid of W lanes at a time, each lane the steps of sigmoid() in
// their order (GCC's vector types; the caller's target sets the width).
template <int W>
struct Lanes;  // the vector types of W lanes (a size must not depend on W)
#define BEP_LANES(W)                                        \
  template <>                                               \
  struct Lanes<W> {                                         \
    using D = double __attribute__((vector_size(8 * W)));   \
    using U = uint64_t __attribute__((vector_size(8 * W))); \
    using S = int64_t __attribute__((vector_size(8 * W)));  \
    using F = float __attribute__((vector_size(4 * W)));    \
  };
BEP_LANES(2)
BEP_LANES(4)
BEP_LANES(8)
#undef BEP_LANES

// Lanes 0..count-1 in whole vectors of W (the rest of the last one too).
template <int W>
[[gnu::always_inline]] inline void sigmoid_vectors(const LaneRow& x, int count, float gain, int range,
                                                   LaneRow& out) {
  using D = typename Lanes<W>::D;
  using U = typename Lanes<W>::U;
  using S = typename Lanes<W>::S;
  using F = typename Lanes<W>::F;
  using namespace exp_steps;
  const double neg = static_cast<double>(gain) * (-1.0);
  const double top = range == 1 ? 2.0 : 1.0;
  const bool below = range == 1 || range == 2;
  for (int q = 0; q < count && q < kLaneRows; q += W) {
    F xf;
    std::memcpy(&xf, x.data() + q, sizeof xf);
    const D a = neg * __builtin_convertvector(xf, D);
    D e;
    in_range<D, U, S>(a, e);
    e = a > kHighest ? std::numeric_limits<double>::infinity() + D{} : e;
    e = a < kLowest ? D{} : e;
    e = a != a ? a + a : e;
    D v = top / (e + 1.0);
    if (below) v = v - 1.0;
    const F o = __builtin_convertvector(v, F);
    std::memcpy(out.data() + q, &o, sizeof o);
  }
}

#if defined(__x86_64__)
// 11 pairs cover the 22 lanes exactly, so the pairwise SSE2 loops need no separate tail.
constexpr int kPairs = kRows / 2;
// Five groups cover lanes 0 to 19; the pair left over starts at 4 * kQuads = 20.
constexpr int kQuads = kRows / 4;  // whole groups of four; a pair is left over

// The rows of PEs not in use, for a group a PE short.
alignas(64) const float kZeroRow[kLaneRows] = {};

// Reads eight bytes only, so the pair at index 20 stays inside a row of 22 floats.
inline __m128d load_pair(const float* p) {
  return _mm_cvtps_pd(_mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p))));
}

// Reads two floats and sets the upper two lanes to zero; used for the last two floats of a row.
inline __m128 load_half(const float* p) {
  return _mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)));
}

// Writes the low two floats and drops the upper two, so whatever was computed in the spare lanes
// never reaches memory.
inline void store_pair(float* p, __m128 v) {
  _mm_storel_epi64(reinterpret_cast<__m128i*>(p), _mm_castps_si128(v));
}

// The four lanes of group q of a set (lanes 4q..4q+3), as bits 0..3.
inline unsigned quad_of(LaneSet s, int q) { return (s >> (4 * q)) & 0xFu; }

// Blend masks for four lanes: entry b keeps (all ones) lane k where bit k of
// b is clear, so that the lanes of b are the ones changed.
struct KeepMasks {
  alignas(16) int32_t m[16][4];
  constexpr KeepMasks() : m{} {
    for (int b = 0; b < 16; ++b)
      for (int k = 0; k < 4; ++k) m[b][k] = ((b >> k) & 1) != 0 ? 0 : -1;
  }
};
constexpr KeepMasks kKeepMasks{};

inline __m128 keep_mask(unsigned changed) {
  return _mm_load_ps(reinterpret_cast<const float*>(kKeepMasks.m[changed]));
}

// ---- SSE2: two lanes of doubles per register.

// The round trip through float is the rounding after each addition.
inline __m128d round_to_float(__m128d v) { return _mm_cvtps_pd(_mm_cvtpd_ps(v)); }

// Every pair of lanes (kAll), or only the pairs that hold a lane of the set.
template <bool kAll>
void sums_sse2_pairs(const float* const* rows, const float* coef, int count, LaneSet lanes, LaneRow& sums) {
  bool on[kPairs];
  for (int g = 0; g < kPairs; ++g) on[g] = kAll || ((lanes >> (2 * g)) & 3u) != 0;
  __m128d acc[kPairs];
  for (int g = 0; g < kPairs; ++g) acc[g] = load_pair(sums.data() + 2 * g);
  for (int t = 0; t < count; ++t) {
    const float* r = rows[t];
    const __m128d x = _mm_set1_pd(coef[t]);
#pragma GCC unroll 11
    for (int g = 0; g < kPairs; ++g)
      if (kAll || on[g]) acc[g] = round_to_float(_mm_add_pd(acc[g], _mm_mul_pd(load_pair(r + 2 * g), x)));
  }
  for (int g = 0; g < kPairs; ++g) store_pair(sums.data() + 2 * g, _mm_cvtpd_ps(acc[g]));
}

void sums_sse2(const float* const* rows, const float* coef, int count, LaneSet lanes, LaneRow& sums) {
  if (lanes == kEveryLane)
    sums_sse2_pairs<true>(rows, coef, count, lanes, sums);
  else
    sums_sse2_pairs<false>(rows, coef, count, lanes, sums);
}

// Groups of four weights whose lanes are all outside free are skipped; a
// group partly outside is blended (kMasked).
template <bool kMasked>
void update_sse2_rows(float* const* rows, const double* scale, int count, const LaneCoef& lane,
                      LaneSet free) {
  __m128 km[kQuads + 1];
  bool on[kQuads + 1];
  for (int q = 0; q <= kQuads; ++q) {
    km[q] = keep_mask(quad_of(free, q));
    on[q] = !kMasked || quad_of(free, q) != 0;
  }
  for (int t = 0; t < count; ++t) {
    float* w = rows[t];
    const __m128d c = _mm_set1_pd(scale[t]);
    for (int q = 0; q < kQuads; ++q) {
      if (!on[q]) continue;
      __m128 d = _mm_movelh_ps(_mm_cvtpd_ps(_mm_mul_pd(c, _mm_loadu_pd(lane.data() + 4 * q))),
                               _mm_cvtpd_ps(_mm_mul_pd(c, _mm_loadu_pd(lane.data() + 4 * q + 2))));
      __m128 old = _mm_loadu_ps(w + 4 * q);
      __m128 changed = _mm_add_ps(old, d);
      if (kMasked) changed = _mm_or_ps(_mm_and_ps(km[q], old), _mm_andnot_ps(km[q], changed));
      _mm_storeu_ps(w + 4 * q, changed);
    }
    if (!on[kQuads]) continue;
    float* tail = w + 4 * kQuads;
    __m128 old = load_half(tail);
    __m128 changed = _mm_add_ps(old, _mm_cvtpd_ps(_mm_mul_pd(c, _mm_loadu_pd(lane.data() + 4 * kQuads))));
    if (kMasked) changed = _mm_or_ps(_mm_and_ps(km[kQuads], old), _mm_andnot_ps(km[kQuads], changed));
    store_pair(tail, changed);
  }
}

void update_sse2(float* const* rows, const double* scale, int count, const LaneRow& x, LaneSet free) {
  const LaneCoef lane = as_doubles(x);
  if (free != kEveryLane)
    update_sse2_rows<true>(rows, scale, count, lane, free);
  else
    update_sse2_rows<false>(rows, scale, count, lane, free);
}

// A few pairs of PEs at a time, so that their pointers stay in registers
// while the steps run; each pair takes weight j of its two PEs.
template <int kBlock>
void across_block(const float* const* w, int g0, LaneSet on, const float* x, LaneRow& sums) {
  const float* a[kBlock];
  const float* b[kBlock];
  __m128d acc[kBlock];
  for (int k = 0; k < kBlock; ++k) {
    a[k] = w[2 * (g0 + k)];
    b[k] = w[2 * (g0 + k) + 1];
    acc[k] = load_pair(sums.data() + 2 * (g0 + k));
  }
  for (int j = 0; j < kRows; ++j) {
    if (!in_set(on, j)) continue;
    const __m128d xj = _mm_set1_pd(x[j]);
    for (int k = 0; k < kBlock; ++k) {
      __m128d wd = _mm_cvtps_pd(_mm_unpacklo_ps(_mm_load_ss(a[k] + j), _mm_load_ss(b[k] + j)));
      acc[k] = round_to_float(_mm_add_pd(acc[k], _mm_mul_pd(wd, xj)));
    }
  }
  for (int k = 0; k < kBlock; ++k) store_pair(sums.data() + 2 * (g0 + k), _mm_cvtpd_ps(acc[k]));
}

// The pointers of the PEs in use, then zero rows up to whole groups of
// four. The kernels then load each pointer from memory as they need it
// (the barrier), instead of taking it out of a vector register.
[[gnu::always_inline]] inline void pad_pes(const float* const* w, int pes, const float** pe) {
  const int padded = (pes + 3) / 4 * 4;
  for (int k = 0; k < pes; ++k) pe[k] = w[k];
  for (int k = pes; k < padded; ++k) pe[k] = kZeroRow;
  asm volatile("" : : "r"(pe) : "memory");
}

void across_sse2(const float* const* w, int pes, LaneSet on, const float* x, LaneRow& sums) {
  const float* pe[kLaneRows];
  pad_pes(w, pes, pe);
  const int pairs = (pes + 1) / 2;
  for (int g0 = 0; g0 < pairs; g0 += 4) {
    switch (pairs - g0) {
      case 1: across_block<1>(pe, g0, on, x, sums); break;
      case 2: across_block<2>(pe, g0, on, x, sums); break;
      case 3: across_block<3>(pe, g0, on, x, sums); break;
      default: across_block<4>(pe, g0, on, x, sums); break;
    }
  }
}

void sigmoid_sse2(const LaneRow& x, int count, float gain, int range, LaneRow& out) {
  sigmoid_vectors<2>(x, count, gain, range, out);
}

// ---- AVX2 with FMA: four lanes of doubles per register.

#define BEP_WIDE __attribute__((target("avx2,fma")))

// One exact step of four sums: the product of two floats is exact in double,
// so the fused multiply-add rounds only the sum.
BEP_WIDE inline __m256d step4(__m256d acc, __m128 w, __m256d x) {
  return _mm256_cvtps_pd(_mm256_cvtpd_ps(_mm256_fmadd_pd(_mm256_cvtps_pd(w), x, acc)));
}

// The same for two sums.
BEP_WIDE inline __m128d step2(__m128d acc, __m128 w, __m128d x) {
  return _mm_cvtps_pd(_mm_cvtpd_ps(_mm_fmadd_pd(_mm_cvtps_pd(w), x, acc)));
}

// The groups of lanes of a set: the whole groups of four (lanes 4q..4q+3,
// q < 5) that hold a lane of it, and whether it holds lane 20 or 21 (the
// pair left over).
struct LaneGroups {
  int count = 0;
  int at[kQuads];  // first lane of each
  unsigned bits[kQuads];
  bool tail = false;
  unsigned tail_bits = 0;
  bool partial = false;  // a group holds lanes outside the set
  explicit LaneGroups(LaneSet s) {
    for (int q = 0; q < kQuads; ++q)
      if (const unsigned b = quad_of(s, q); b != 0) {
        at[count] = 4 * q;
        bits[count++] = b;
        partial = partial || b != 0xFu;
      }
    tail_bits = quad_of(s, kQuads);
    tail = tail_bits != 0;
    partial = partial || (tail && tail_bits != 0x3u);
  }
};

// The sums of G groups and, with kTail, of the pair left over; each group's
// accumulator a named register (the loops are unrolled).
template <int G, bool kTail>
BEP_WIDE void sums_avx2_groups(const float* const* rows, const float* coef, int count, const LaneGroups& lg,
                               LaneRow& sums) {
  float* s = sums.data();
  __m256d a[G > 0 ? G : 1];
  int at[G > 0 ? G : 1];
#pragma GCC unroll 5
  for (int g = 0; g < G; ++g) {
    at[g] = lg.at[g];
    a[g] = _mm256_cvtps_pd(_mm_loadu_ps(s + at[g]));
  }
  __m128d tail = kTail ? load_pair(s + 4 * kQuads) : _mm_setzero_pd();
  for (int t = 0; t < count; ++t) {
    const float* r = rows[t];
    const __m256d x = _mm256_set1_pd(coef[t]);
#pragma GCC unroll 5
    for (int g = 0; g < G; ++g) a[g] = step4(a[g], _mm_loadu_ps(r + at[g]), x);
    if (kTail) tail = step2(tail, load_half(r + 4 * kQuads), _mm256_castpd256_pd128(x));
  }
#pragma GCC unroll 5
  for (int g = 0; g < G; ++g) _mm_storeu_ps(s + at[g], _mm256_cvtpd_ps(a[g]));
  if (kTail) store_pair(s + 4 * kQuads, _mm_cvtpd_ps(tail));
}

// Calls F<G, kTail> for the groups of a set.
#define BEP_GROUPS(F, lg, ...)                      \
  do {                                              \
    switch ((lg).count * 2 + ((lg).tail ? 1 : 0)) { \
      case 1: F<0, true>(__VA_ARGS__); break;       \
      case 2: F<1, false>(__VA_ARGS__); break;      \
      case 3: F<1, true>(__VA_ARGS__); break;       \
      case 4: F<2, false>(__VA_ARGS__); break;      \
      case 5: F<2, true>(__VA_ARGS__); break;       \
      case 6: F<3, false>(__VA_ARGS__); break;      \
      case 7: F<3, true>(__VA_ARGS__); break;       \
      case 8: F<4, false>(__VA_ARGS__); break;      \
      case 9: F<4, true>(__VA_ARGS__); break;       \
      case 10: F<5, false>(__VA_ARGS__); break;     \
      case 11: F<5, true>(__VA_ARGS__); break;      \
      default: break;                               \
    }                                               \
  } while (0)

BEP_WIDE void sums_avx2(const float* const* rows, const float* coef, int count, LaneSet lanes,
                        LaneRow& sums) {
  const LaneGroups lg(lanes);
  BEP_GROUPS(sums_avx2_groups, lg, rows, coef, count, lg, sums);
}

// The update of G groups and the pair; with kSums the sums of the same
// lanes from the rows as they are left, in the same pass; kMasked blends
// the weights outside the set back.
template <bool kMasked, bool kSums>
struct UpdateAvx2 {
  template <int G, bool kTail>
  BEP_WIDE static void run(float* const* rows, const double* scale, int count, const LaneRow& lane,
                           const LaneGroups& lg, const float* coef, float* s) {
    constexpr int N = G > 0 ? G : 1;
    __m256d xd[N], a[N];
    __m128 km[N];
    int at[N];
#pragma GCC unroll 5
    for (int g = 0; g < G; ++g) {
      at[g] = lg.at[g];
      xd[g] = _mm256_cvtps_pd(_mm_loadu_ps(lane.data() + at[g]));
      km[g] = keep_mask(lg.bits[g]);
      if (kSums) a[g] = _mm256_cvtps_pd(_mm_loadu_ps(s + at[g]));
    }
    const __m128d xt = load_pair(lane.data() + 4 * kQuads);
    const __m128 kt = keep_mask(lg.tail_bits);
    __m128d tail = kSums && kTail ? load_pair(s + 4 * kQuads) : _mm_setzero_pd();
    for (int t = 0; t < count; ++t) {
      float* w = rows[t];
      const __m256d c = _mm256_set1_pd(scale[t]);
      __m256d x;
      if (kSums) x = _mm256_set1_pd(coef[t]);
#pragma GCC unroll 5
      for (int g = 0; g < G; ++g) {
        const __m128 old = _mm_loadu_ps(w + at[g]);
        __m128 changed = _mm_add_ps(old, _mm256_cvtpd_ps(_mm256_mul_pd(c, xd[g])));
        if (kMasked) changed = _mm_blendv_ps(changed, old, km[g]);
        _mm_storeu_ps(w + at[g], changed);
        if (kSums) a[g] = step4(a[g], changed, x);
      }
      if (kTail) {
        float* p = w + 4 * kQuads;
        const __m128 old = load_half(p);
        __m128 changed = _mm_add_ps(old, _mm_cvtpd_ps(_mm_mul_pd(_mm256_castpd256_pd128(c), xt)));
        if (kMasked) changed = _mm_blendv_ps(changed, old, kt);
        store_pair(p, changed);
        if (kSums) tail = step2(tail, changed, _mm256_castpd256_pd128(x));
      }
    }
    if (kSums) {
#pragma GCC unroll 5
      for (int g = 0; g < G; ++g) _mm_storeu_ps(s + at[g], _mm256_cvtpd_ps(a[g]));
      if (kTail) store_pair(s + 4 * kQuads, _mm_cvtpd_ps(tail));
    }
  }
};

template <bool kSums>
BEP_WIDE void update_avx2_set(float* const* rows, const double* scale, int count, const LaneRow& lane,
                              LaneSet free, const float* coef, float* sums) {
  const LaneGroups lg(free);
  using Blended = UpdateAvx2<true, kSums>;
  using Whole = UpdateAvx2<false, kSums>;
  if (lg.partial)
    BEP_GROUPS(Blended::template run, lg, rows, scale, count, lane, lg, coef, sums);
  else
    BEP_GROUPS(Whole::template run, lg, rows, scale, count, lane, lg, coef, sums);
}

BEP_WIDE void update_avx2(float* const* rows, const double* scale, int count, const LaneRow& lane,
                          LaneSet free) {
  update_avx2_set<false>(rows, scale, count, lane, free, nullptr, nullptr);
}

BEP_WIDE void update_sums_avx2(float* const* rows, const double* scale, int count, const LaneRow& lane,
                               LaneSet free, const float* coef, LaneRow& sums) {
  update_avx2_set<true>(rows, scale, count, lane, free, coef, sums.data());
}

// Weights first..first+3 of four PEs, turned so that t[q] holds weight
// first + q of each; the last block has two weights.
[[gnu::always_inline]] inline void turn(const float* const* w, int first, __m128* t) {
  // True for first up to 16. At 20 only two weights remain, so the halves are loaded and, after
  // the transposition, t[2] and t[3] hold zeros.
  if (first + 4 <= kRows) {
    t[0] = _mm_loadu_ps(w[0] + first);
    t[1] = _mm_loadu_ps(w[1] + first);
    t[2] = _mm_loadu_ps(w[2] + first);
    t[3] = _mm_loadu_ps(w[3] + first);
  } else {
    for (int k = 0; k < 4; ++k) t[k] = load_half(w[k] + first);
  }
  _MM_TRANSPOSE4_PS(t[0], t[1], t[2], t[3]);
}

// The forward sums of G groups of four PEs (the last padded with zero
// rows): the sources in blocks of four, a block without a source in use
// skipped, each group's weights of a block turned in registers, so that the
// shuffles of one group fill the waits of the others' sums.
template <int G>
BEP_WIDE void across_avx2_groups(const float* const* pe, LaneSet on, const float* x, LaneRow& sums) {
  __m256d a[G];
#pragma GCC unroll 6
  for (int g = 0; g < G; ++g) a[g] = _mm256_cvtps_pd(_mm_loadu_ps(sums.data() + 4 * g));
#pragma GCC unroll 6
  for (int first = 0; first < kRows; first += 4) {
    const int count = first + 4 <= kRows ? 4 : kRows - first;
    const unsigned block = (on >> first) & 0xFu;
    if (block == 0) continue;
    __m256d xs[4];
    for (int q = 0; q < count; ++q) xs[q] = _mm256_set1_pd(x[first + q]);
    const bool whole = block == (count == 4 ? 0xFu : 0x3u);
#pragma GCC unroll 6
    for (int g = 0; g < G; ++g) {
      __m128 t[4];
      turn(pe + 4 * g, first, t);
      for (int q = 0; q < count; ++q)
        if (whole || ((block >> q) & 1u) != 0) a[g] = step4(a[g], t[q], xs[q]);
    }
  }
#pragma GCC unroll 6
  for (int g = 0; g < G; ++g) _mm_storeu_ps(sums.data() + 4 * g, _mm256_cvtpd_ps(a[g]));
}

// The same for a few PEs, two to a 128-bit vector: the chain of a step is
// shorter in 128-bit vectors, and with few PEs the chain is the limit.
// kPairs pairs of PEs, from the groups of four their rows are turned in.
template <int kPairs>
BEP_WIDE void across_avx2_pairs(const float* const* pe, LaneSet on, const float* x, LaneRow& sums) {
  constexpr int G = (kPairs + 1) / 2;
  __m128d a[kPairs];
#pragma GCC unroll 4
  for (int h = 0; h < kPairs; ++h) a[h] = load_pair(sums.data() + 2 * h);
#pragma GCC unroll 6
  for (int first = 0; first < kRows; first += 4) {
    const int count = first + 4 <= kRows ? 4 : kRows - first;
    const unsigned block = (on >> first) & 0xFu;
    if (block == 0) continue;
    __m128d xs[4];
    for (int q = 0; q < count; ++q) xs[q] = _mm_set1_pd(x[first + q]);
    const bool whole = block == (count == 4 ? 0xFu : 0x3u);
#pragma GCC unroll 2
    for (int g = 0; g < G; ++g) {
      __m128 t[4];
      turn(pe + 4 * g, first, t);
      for (int q = 0; q < count; ++q) {
        if (!whole && ((block >> q) & 1u) == 0) continue;
        a[2 * g] = step2(a[2 * g], t[q], xs[q]);
        if (2 * g + 1 < kPairs) a[2 * g + 1] = step2(a[2 * g + 1], _mm_movehl_ps(t[q], t[q]), xs[q]);
      }
    }
  }
#pragma GCC unroll 4
  for (int h = 0; h < kPairs; ++h) store_pair(sums.data() + 2 * h, _mm_cvtpd_ps(a[h]));
}

BEP_WIDE void across_avx2(const float* const* w, int pes, LaneSet on, const float* x, LaneRow& sums) {
  const float* pe[kLaneRows];
  pad_pes(w, pes, pe);
  switch ((pes + 3) / 4) {
    case 1:
      if (pes <= 2) return across_avx2_pairs<1>(pe, on, x, sums);
      return across_avx2_pairs<2>(pe, on, x, sums);
    case 2:
      if (pes <= 6) return across_avx2_pairs<3>(pe, on, x, sums);
      return across_avx2_pairs<4>(pe, on, x, sums);
    case 3: return across_avx2_groups<3>(pe, on, x, sums);
    case 4: return across_avx2_groups<4>(pe, on, x, sums);
    case 5: return across_avx2_groups<5>(pe, on, x, sums);
    case 6: return across_avx2_groups<6>(pe, on, x, sums);
    default: return;
  }
}

BEP_WIDE void sigmoid_avx2(const LaneRow& x, int count, float gain, int range, LaneRow& out) {
  sigmoid_vectors<4>(x, count, gain, range, out);
}

// ---- AVX-512: the sums of eight PEs to a vector; the forward step turns a
// block of four weights of all 24 lanes at once in its 32 registers. The
// product is a separate multiplication, off the chain of additions. These
// kernels work on every lane, as they did before the kernels took lane
// sets; the adapters after them give them the lanes in their old form.

// -1 keeps a weight of a row as it is.
using LaneKeep = std::array<int32_t, kLaneRows>;

bool any_kept(const LaneKeep& keep) {
  for (int j = 0; j < kRows; ++j)
    if (keep[j]) return true;
  return false;
}

#define BEP_512 __attribute__((target("avx512f,avx512vl,avx2,fma")))

// One exact step of eight sums (the zero-masked forms: the plain ones trip
// a false warning of GCC 12).
[[gnu::always_inline]] BEP_512 inline __m512d step8(__m512d acc, __m256 w, __m512d x) {
  const __m512d sum = _mm512_add_pd(acc, _mm512_mul_pd(_mm512_maskz_cvtps_pd(0xFF, w), x));
  return _mm512_maskz_cvtps_pd(0xFF, _mm512_maskz_cvtpd_ps(0xFF, sum));
}

// Lanes whose bit in in_row is clear become zero and their memory is not read. The mask 0x3F, six
// lanes, ends a load at index 16 exactly at lane 21.
BEP_512 __m512d load8(const float* s, __mmask8 in_row) {
  return _mm512_maskz_cvtps_pd(0xFF, _mm256_maskz_loadu_ps(in_row, s));
}

// Leaves the floats outside in_row untouched, so lanes 22 and 23 of the caller's sums keep their
// values.
BEP_512 void store8(float* o, __m512d v, __mmask8 in_row) {
  _mm256_mask_storeu_ps(o, in_row, _mm512_maskz_cvtpd_ps(0xFF, v));
}

BEP_512 void across_avx512_all(const float* const* w, const uint8_t* on, const float* x, LaneRow& sums) {
  static const float zeros[kRows] = {};
  const float* pe[kLaneRows];
  for (int i = 0; i < kLaneRows; ++i) pe[i] = i < kRows ? w[i] : zeros;
  __m512d a0 = load8(sums.data(), 0xFF), a1 = load8(sums.data() + 8, 0xFF);
  __m512d a2 = load8(sums.data() + 16, 0x3F);
  for (int first = 0; first < kRows; first += 4) {
    __m256 t0[4], t1[4], t2[4];
    turn8(pe, first, t0);
    turn8(pe + 8, first, t1);
    turn8(pe + 16, first, t2);
    const int count = first + 4 <= kRows ? 4 : kRows - first;
    for (int q = 0; q < count; ++q) {
      if (!on[first + q]) continue;
      const __m512d xq = _mm512_set1_pd(x[first + q]);
      a0 = step8(a0, t0[q], xq);
      a1 = step8(a1, t1[q], xq);
      a2 = step8(a2, t2[q], xq);
    }
  }
  store8(sums.data(), a0, 0xFF);
  store8(sums.data() + 8, a1, 0xFF);
  store8(sums.data() + 16, a2, 0x3F);
}

BEP_512 void sums_avx512_all(const float* const* rows, const float* coef, int count, LaneRow& sums) {
  __m512d a0 = load8(sums.data(), 0xFF), a1 = load8(sums.data() + 8, 0xFF);
  __m512d a2 = load8(sums.data() + 16, 0x3F);
  for (int t = 0; t < count; ++t) {
    const float* r = rows[t];
    const __m512d x = _mm512_set1_pd(coef[t]);
    a0 = step8(a0, _mm256_loadu_ps(r), x);
    a1 = step8(a1, _mm256_loadu_ps(r + 8), x);
    a2 = step8(a2, _mm256_maskz_loadu_ps(0x3F, r + 16), x);
  }
  store8(sums.data(), a0, 0xFF);
  store8(sums.data() + 8, a1, 0xFF);
  store8(sums.data() + 16, a2, 0x3F);
}

BEP_512 void sigmoid_avx512(const LaneRow& x, int count, float gain, int range, LaneRow& out) {
  sigmoid_vectors<8>(x, count, gain, range, out);
}

// Eight weights of a row at a time; a kept weight is never written (the
// store is masked), and the last eight stop at the row's end.
BEP_512 void update_avx512_all(float* const* rows, const double* scale, int count, const LaneCoef& lane,
                               const LaneKeep& keep) {
  __m512d xd[3];
  for (int q = 0; q < 3; ++q) xd[q] = _mm512_loadu_pd(lane.data() + 8 * q);
  unsigned changed = 0;
  for (int j = 0; j < kRows; ++j)
    if (!keep[j]) changed |= 1u << j;
  const __mmask8 in_row[3] = {0xFF, 0xFF, 0x3F};
  __mmask8 m[3];
  for (int q = 0; q < 3; ++q) m[q] = static_cast<__mmask8>((changed >> (8 * q)) & in_row[q]);
  for (int t = 0; t < count; ++t) {
    float* w = rows[t];
    const __m512d c = _mm512_set1_pd(scale[t]);
    for (int q = 0; q < 3; ++q) {
      const __m256 old = _mm256_maskz_loadu_ps(in_row[q], w + 8 * q);
      const __m256 d = _mm512_maskz_cvtpd_ps(0xFF, _mm512_mul_pd(c, xd[q]));
      _mm256_mask_storeu_ps(w + 8 * q, m[q], _mm256_add_ps(old, d));
    }
  }
}

// Row t is moved, stored, and added into the sums as it stands: the
// update's stores and the sums' loads of the same row are one register.
BEP_512 void update_sums_avx512_all(float* const* rows, const double* scale, int count, const LaneCoef& lane,
                                    const LaneKeep& keep, const float* coef, LaneRow& sums) {
  if (any_kept(keep)) {
    update_avx512_all(rows, scale, count, lane, keep);
    sums_avx512_all(rows, coef, count, sums);
    return;
  }
  __m512d xd[3];
  for (int q = 0; q < 3; ++q) xd[q] = _mm512_loadu_pd(lane.data() + 8 * q);
  __m512d a0 = load8(sums.data(), 0xFF), a1 = load8(sums.data() + 8, 0xFF);
  __m512d a2 = load8(sums.data() + 16, 0x3F);
  for (int t = 0; t < count; ++t) {
    float* w = rows[t];
    const __m512d c = _mm512_set1_pd(scale[t]);
    const __m256 w0 = _mm256_add_ps(_mm256_loadu_ps(w), _mm512_maskz_cvtpd_ps(0xFF, _mm512_mul_pd(c, xd[0])));
    const __m256 w1 = _mm256_add_ps(_mm256_loadu_ps(w + 8),
                                    _mm512_maskz_cvtpd_ps(0xFF, _mm512_mul_pd(c, xd[1])));
    const __m256 w2 = _mm256_maskz_mov_ps(
        0x3F, _mm256_add_ps(_mm256_maskz_loadu_ps(0x3F, w + 16),
                            _mm512_maskz_cvtpd_ps(0xFF, _mm512_mul_pd(c, xd[2]))));
    _mm256_storeu_ps(w, w0);
    _mm256_storeu_ps(w + 8, w1);
    _mm256_mask_storeu_ps(w + 16, 0x3F, w2);
    const __m512d x = _mm512_set1_pd(coef[t]);
    a0 = step8(a0, w0, x);
    a1 = step8(a1, w1, x);
    a2 = step8(a2, w2, x);
  }
  store8(sums.data(), a0, 0xFF);
  store8(sums.data() + 8, a1, 0xFF);
  store8(sums.data() + 16, a2, 0x3F);
}

// The lane sets in the old form: the weights outside free kept, every PE of
// a layer a lane (those not in use zero rows), every lane summed.
LaneKeep keep_of(LaneSet free) {
  LaneKeep keep;
  for (int j = 0; j < kLaneRows; ++j) keep[j] = j < kRows && in_set(free, j) ? 0 : -1;
  return keep;
}

void sums_avx512(const float* const* rows, const float* coef, int count, LaneSet, LaneRow& sums) {
  sums_avx512_all(rows, coef, count, sums);
}

void update_avx512(float* const* rows, const double* scale, int count, const LaneRow& x, LaneSet free) {
  update_avx512_all(rows, scale, count, as_doubles(x), keep_of(free));
}

void update_sums_avx512(float* const* rows, const double* scale, int count, const LaneRow& x, LaneSet free,
                        const float* coef, LaneRow& sums) {
  update_sums_avx512_all(rows, scale, count, as_doubles(x), keep_of(free), coef, sums);
}

void across_avx512(const float* const* w, int pes, LaneSet on, const float* x, LaneRow& sums) {
  const float* pe[kLaneRows];
  pad_pes(w, pes, pe);
  uint8_t on_bytes[kRows];
  for (int j = 0; j < kRows; ++j) on_bytes[j] = in_set(on, j) ? 1 : 0;
  across_avx512_all(pe, on_bytes, x, sums);
}
#endif

}  // namespace

void lane_sums(const float* const* rows, const float* coef, int count, LaneSet lanes, LaneRow& sums) {
  if (lanes == 0) return;
#if defined(__x86_64__)
  switch (kernel_set()) {
    case KernelSet::avx512: return sums_avx512(rows, coef, count, lanes, sums);
    case KernelSet::avx2: return sums_avx2(rows, coef, count, lanes, sums);
    case KernelSet::sse2: return sums_sse2(rows, coef, count, lanes, sums);
    case KernelSet::portable: break;
  }
#endif
  sums_plain(rows, coef, count, lanes, sums);
}

void lane_update(float* const* rows, const double* scale, int count, const LaneRow& lane, LaneSet free) {
  if (free == 0) return;
#if defined(__x86_64__)
  switch (kernel_set()) {
    case KernelSet::avx512: return update_avx512(rows, scale, count, lane, free);
    case KernelSet::avx2: return update_avx2(rows, scale, count, lane, free);
    case KernelSet::sse2: return update_sse2(rows, scale, count, lane, free);
    case KernelSet::portable: break;
  }
#endif
  update_plain(rows, scale, count, lane, free);
}

void lane_update_sums(float* const* rows, const double* scale, int count, const LaneRow& lane, LaneSet free,
                      const float* coef, LaneRow& sums) {
  if (free == 0) return;
#if defined(__x86_64__)
  switch (kernel_set()) {
    case KernelSet::avx512: return update_sums_avx512(rows, scale, count, lane, free, coef, sums);
    case KernelSet::avx2: return update_sums_avx2(rows, scale, count, lane, free, coef, sums);
    case KernelSet::sse2:
    case KernelSet::portable: break;
  }
#endif
  lane_update(rows, scale, count, lane, free);
  lane_sums(rows, coef, count, free, sums);
}

void lane_sums_across(const float* const* w, int pes, LaneSet on, const float* x, LaneRow& sums) {
  if (pes <= 0) return;
#if defined(__x86_64__)
  switch (kernel_set()) {
    case KernelSet::avx512: return across_avx512(w, pes, on, x, sums);
    case KernelSet::avx2: return across_avx2(w, pes, on, x, sums);
    case KernelSet::sse2: return across_sse2(w, pes, on, x, sums);
    case KernelSet::portable: break;
  }
#endif
  across_plain(w, pes, on, x, sums);
}

void lane_unmasked(const std::array<std::array<int16_t, 12>, kKernelRows>& masks, const int* cols, int count,
                   LaneSet* sets) {
#if defined(__x86_64__)
  // The 22 masks of a column gathered eight to a vector, compared with 0
  // and their signs gathered by a byte mask.
  for (int c = 0; c < count; ++c) {
    const int col = cols[c];
    __m128i v[3] = {_mm_setzero_si128(), _mm_setzero_si128(), _mm_set1_epi16(1)};
#define BEP_MASK(r) v[(r) / 8] = _mm_insert_epi16(v[(r) / 8], masks[r][col], (r) % 8)
    BEP_MASK(0), BEP_MASK(1), BEP_MASK(2), BEP_MASK(3), BEP_MASK(4), BEP_MASK(5), BEP_MASK(6), BEP_MASK(7);
    BEP_MASK(8), BEP_MASK(9), BEP_MASK(10), BEP_MASK(11), BEP_MASK(12), BEP_MASK(13), BEP_MASK(14),
        BEP_MASK(15);
    BEP_MASK(16), BEP_MASK(17), BEP_MASK(18), BEP_MASK(19), BEP_MASK(20), BEP_MASK(21);
#undef BEP_MASK
    const __m128i zero = _mm_setzero_si128();
    const int low = _mm_movemask_epi8(
        _mm_packs_epi16(_mm_cmpeq_epi16(v[0], zero), _mm_cmpeq_epi16(v[1], zero)));
    const int high = _mm_movemask_epi8(_mm_packs_epi16(_mm_cmpeq_epi16(v[2], zero), zero));
    sets[c] = (static_cast<LaneSet>(low) | static_cast<LaneSet>(high) << 16) & kEveryLane;
  }
#else
  for (int c = 0; c < count; ++c) {
    LaneSet s = 0;
    for (int r = 0; r < kRows; ++r) s |= static_cast<LaneSet>(masks[r][cols[c]] == 0) << r;
    sets[c] = s;
  }
#endif
}

void lane_gather(const float* from, int stride, LaneRow& out) {
  const auto* p = reinterpret_cast<const unsigned char*>(from);
  auto at = [&](int j) {
    float v;
    std::memcpy(&v, p + static_cast<std::ptrdiff_t>(j) * stride, sizeof v);
    return v;
  };
#if defined(__x86_64__)
  for (int q = 0; q < kQuads; ++q)
    _mm_storeu_ps(out.data() + 4 * q, _mm_setr_ps(at(4 * q), at(4 * q + 1), at(4 * q + 2), at(4 * q + 3)));
  _mm_storeu_ps(out.data() + 4 * kQuads, _mm_setr_ps(at(20), at(21), 0.0f, 0.0f));
#else
  for (int j = 0; j < kRows; ++j) out[j] = at(j);
  out[kRows] = out[kRows + 1] = 0.0f;
#endif
}

void lane_sigmoid(const LaneRow& x, int count, float gain, int range, LaneRow& out) {
#if defined(__x86_64__)
  switch (kernel_set()) {
    case KernelSet::avx512: return sigmoid_avx512(x, count, gain, range, out);
    case KernelSet::avx2: return sigmoid_avx2(x, count, gain, range, out);
    case KernelSet::sse2: return sigmoid_sse2(x, count, gain, range, out);
    case KernelSet::portable: break;
  }
#endif
  sigmoid_plain(x, count, gain, range, out);
}
