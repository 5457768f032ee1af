/*
 * Runs weighted sums, masked weight updates and a transpose over 22 lanes at once, with SSE2, AVX2
 * and plain C++ kernels behind one set of functions. The public calls go through three function
 * pointers that are chosen together, so that a sum across PEs matches the row kernel in use. On
 * the wide path such a sum transposes the weights and hands the columns to the row kernel; the
 * SSE2 path gathers the weights in place. Accumulators are rounded to float after each term, so
 * the order of terms is part of the result and must not change.
 */
#include "bep/bep_lanes.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {
using Keep = std::array<int32_t, kLaneRows>;
using SumsFn = void (*)(const float* const*, const float*, int, LaneRow&);
using AcrossFn = void (*)(const float* const*, const int8_t*, const float*, int, LaneRow&);
using UpdateFn = void (*)(float* const*, const double*, int, const LaneRow&, const Keep&);

// Transposes the weights, then sums them as rows.
void across_by_columns(const float* const* w, const int8_t* order, const float* coef, int count,
                       LaneRow& sums);

#if defined(__x86_64__)
// 22 rows make 11 pairs with none left over; 5 groups of four cover lanes 0 to 19 and leave lanes
// 20 and 21.
constexpr int kPairs = kBepRows / 2;
constexpr int kQuads = kBepRows / 4;  // whole groups of four; a pair is left over

// Reads exactly 8 bytes at any alignment, so the last pair of a 22-float row does not reach past
// its end.
inline __m128d load_pair(const float* p) {
  return _mm_cvtps_pd(_mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p))));
}

// Writes only the two low floats, so whatever lies behind a row's last weight stays untouched.
inline void store_pair(float* p, __m128 v) {
  _mm_storel_epi64(reinterpret_cast<__m128i*>(p), _mm_castps_si128(v));
}

// The round trip through float is the rounding after each addition.
inline __m128d round_to_float(__m128d v) { return _mm_cvtps_pd(_mm_cvtpd_ps(v)); }

void sums_sse2(const float* const* rows, const float* coef, int count, LaneRow& sums) {
  __m128d acc[kPairs];
  for (int g = 0; g < kPairs; ++g) acc[g] = load_pair(sums.data() + 2 * g);
  for (int t = 0; t < count; ++t) {
    const float* r = rows[t];
    const __m128d x = _mm_set1_pd(coef[t]);
    for (int g = 0; g < kPairs; ++g)
      acc[g] = round_to_float(_mm_add_pd(acc[g], _mm_mul_pd(load_pair(r + 2 * g), x)));
  }
  // Narrowing loses nothing here, as each accumulator already holds a float value. Lanes 22 and 23
  // of sums are not written.
  for (int g = 0; g < kPairs; ++g) store_pair(sums.data() + 2 * g, _mm_cvtpd_ps(acc[g]));
}

// A few pairs of PEs at a time, so that their pointers stay in registers
// while the steps run; each pair takes weight j of its two PEs.
template <int kBlock>
void across_block(const float* const* w, int g0, const int8_t* order, const float* coef, int count,
                  LaneRow& sums) {
  const float* a[kBlock];
  const float* b[kBlock];
  __m128d acc[kBlock];
  // Slot k serves PEs 2 * (g0 + k) and the one after it: g0 = 8, k = 2 gives PEs 20 and 21.
  for (int k = 0; k < kBlock; ++k) {
    a[k] = w[2 * (g0 + k)];
    b[k] = w[2 * (g0 + k) + 1];
    acc[k] = load_pair(sums.data() + 2 * (g0 + k));
  }
  for (int t = 0; t < count; ++t) {
    // The weight is picked by order[t] but the coefficient by t, so coef must be listed in the
    // sequence of order, not by weight number.
    const int j = order[t];
    const __m128d x = _mm_set1_pd(coef[t]);
    for (int k = 0; k < kBlock; ++k) {
      // Interleaving puts the even PE in the low half and the odd PE in the high half, which is
      // how the pair lies in sums.
      __m128d wd = _mm_cvtps_pd(_mm_unpacklo_ps(_mm_load_ss(a[k] + j), _mm_load_ss(b[k] + j)));
      acc[k] = round_to_float(_mm_add_pd(acc[k], _mm_mul_pd(wd, x)));
    }
  }
  for (int k = 0; k < kBlock; ++k) store_pair(sums.data() + 2 * (g0 + k), _mm_cvtpd_ps(acc[k]));
}

// Blocks of 4, 4 and 3 pairs cover PEs 0-7, 8-15 and 16-21. Each block may run all its terms
// before the next starts, because no lane feeds another.
void across_sse2(const float* const* w, const int8_t* order, const float* coef, int count,
                 LaneRow& sums) {
  across_block<4>(w, 0, order, coef, count, sums);
  across_block<4>(w, 4, order, coef, count, sums);
  across_block<3>(w, 8, order, coef, count, sums);
}

// The product is rounded to float before it is added to the weight. The mask works bit by bit, so
// a kept entry must have all bits set, as -1 has; a value such as 1 would mix old and changed
// bits. kMasked removes the blending at compile time.
template <bool kMasked>
void update_sse2_rows(float* const* rows, const double* coef, int count, const LaneRow& x,
                      const Keep& keep) {
  __m128d xd[kPairs];
  for (int g = 0; g < kPairs; ++g) xd[g] = load_pair(x.data() + 2 * g);
  // Six loads of four read all 24 entries of keep, which is why it is padded; the two padding
  // entries never reach a weight.
  __m128 km[kQuads + 1];
  for (int q = 0; q <= kQuads; ++q)
    km[q] =
        _mm_castsi128_ps(_mm_loadu_si128(reinterpret_cast<const __m128i*>(keep.data() + 4 * q)));
  for (int t = 0; t < count; ++t) {
    float* w = rows[t];
    const __m128d c = _mm_set1_pd(coef[t]);
    for (int q = 0; q < kQuads; ++q) {
      // Two products of two doubles are narrowed and joined into four floats, in lane order.
      __m128 d = _mm_movelh_ps(_mm_cvtpd_ps(_mm_mul_pd(c, xd[2 * q])),
                               _mm_cvtpd_ps(_mm_mul_pd(c, xd[2 * q + 1])));
      __m128 old = _mm_loadu_ps(w + 4 * q);
      // A float sum rounds as the double sum rounded to float would.
      __m128 changed = _mm_add_ps(old, d);
      if (kMasked) changed = _mm_or_ps(_mm_and_ps(km[q], old), _mm_andnot_ps(km[q], changed));
      _mm_storeu_ps(w + 4 * q, changed);
    }
    // Weights 20 and 21 are loaded and stored as 8 bytes, since a full group of four would run
    // past the 22 weights of the row.
    float* tail = w + 4 * kQuads;
    __m128 old = _mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(tail)));
    __m128 changed = _mm_add_ps(old, _mm_cvtpd_ps(_mm_mul_pd(c, xd[kPairs - 1])));
    if (kMasked)
      changed = _mm_or_ps(_mm_and_ps(km[kQuads], old), _mm_andnot_ps(km[kQuads], changed));
    store_pair(tail, changed);
  }
}

// Looks at the 22 real lanes only. One test per call then selects the variant without blending for
// all rows.
bool any_kept(const Keep& keep) {
  for (int j = 0; j < kBepRows; ++j)
    if (keep[j]) return true;
  return false;
}

void update_sse2(float* const* rows, const double* coef, int count, const LaneRow& x,
                 const Keep& keep) {
  if (any_kept(keep))
    update_sse2_rows<true>(rows, coef, count, x, keep);
  else
    update_sse2_rows<false>(rows, coef, count, x, keep);
}

// Lets the compiler use AVX2 and FMA in the marked functions alone, so they may be called only
// once wide_available has returned true.
#define BEP_WIDE __attribute__((target("avx2,fma")))

BEP_WIDE void sums_avx2(const float* const* rows, const float* coef, int count, LaneRow& sums) {
  __m256d acc[kQuads + 1];
  // The sixth load takes lanes 20 to 23, which is within bounds because a LaneRow has 24 floats.
  for (int q = 0; q <= kQuads; ++q) acc[q] = _mm256_cvtps_pd(_mm_loadu_ps(sums.data() + 4 * q));
  for (int t = 0; t < count; ++t) {
    const float* r = rows[t];
    const __m256d x = _mm256_set1_pd(coef[t]);
    // The product of two floats is exact in double, so the fused
    // multiply-add rounds only the sum, as a separate addition would.
    for (int q = 0; q < kQuads; ++q) {
      __m256d w = _mm256_cvtps_pd(_mm_loadu_ps(r + 4 * q));
      acc[q] = _mm256_cvtps_pd(_mm256_cvtpd_ps(_mm256_fmadd_pd(w, x, acc[q])));
    }
    // The rows have just 22 floats, so two are loaded and the upper two weights are zero.
    __m256d w = _mm256_cvtps_pd(
        _mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(r + 4 * kQuads))));
    acc[kQuads] = _mm256_cvtps_pd(_mm256_cvtpd_ps(_mm256_fmadd_pd(w, x, acc[kQuads])));
  }
  // Lanes 22 and 23 are written back too, unlike in sums_sse2, so callers must not keep anything
  // there.
  for (int q = 0; q <= kQuads; ++q) _mm_storeu_ps(sums.data() + 4 * q, _mm256_cvtpd_ps(acc[q]));
}

template <bool kMasked>
BEP_WIDE void update_avx2_rows(float* const* rows, const double* coef, int count, const LaneRow& x,
                               const Keep& keep) {
  __m256d xd[kQuads + 1];
  for (int q = 0; q <= kQuads; ++q) xd[q] = _mm256_cvtps_pd(_mm_loadu_ps(x.data() + 4 * q));
  __m128 km[kQuads + 1];
  for (int q = 0; q <= kQuads; ++q)
    km[q] =
        _mm_castsi128_ps(_mm_loadu_si128(reinterpret_cast<const __m128i*>(keep.data() + 4 * q)));
  for (int t = 0; t < count; ++t) {
    float* w = rows[t];
    const __m256d c = _mm256_set1_pd(coef[t]);
    for (int q = 0; q < kQuads; ++q) {
      __m128 old = _mm_loadu_ps(w + 4 * q);
      __m128 changed = _mm_add_ps(old, _mm256_cvtpd_ps(_mm256_mul_pd(c, xd[q])));
      // The blend takes the old weight where the sign bit of the keep entry is set, which -1
      // satisfies.
      if (kMasked) changed = _mm_blendv_ps(changed, old, km[q]);
      _mm_storeu_ps(w + 4 * q, changed);
    }
    float* tail = w + 4 * kQuads;
    __m128 old = _mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(tail)));
    __m128 changed = _mm_add_ps(old, _mm256_cvtpd_ps(_mm256_mul_pd(c, xd[kQuads])));
    if (kMasked) changed = _mm_blendv_ps(changed, old, km[kQuads]);
    store_pair(tail, changed);
  }
}

BEP_WIDE void update_avx2(float* const* rows, const double* coef, int count, const LaneRow& x,
                          const Keep& keep) {
  if (any_kept(keep))
    update_avx2_rows<true>(rows, coef, count, x, keep);
  else
    update_avx2_rows<false>(rows, coef, count, x, keep);
}

// Both features are needed, as the wide kernels are compiled for both. The explicit init makes the
// queries valid during static initialization, when the pointers below are set.
bool wide_available() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
}

// The first Zen cores split every 256-bit operation in two, and there the
// 128-bit kernels measure faster.
bool wide_by_default() { return wide_available() && !__builtin_cpu_is("znver1"); }

// These are set by run-time initializers, so a static initializer in another source file must not
// call the kernels: the pointers could still be null.
SumsFn sums_impl = wide_by_default() ? sums_avx2 : sums_sse2;
UpdateFn update_impl = wide_by_default() ? update_avx2 : update_sse2;
AcrossFn across_impl = wide_by_default() ? across_by_columns : across_sse2;

#else
// One PE after another, in the same order.
void sums_plain(const float* const* rows, const float* coef, int count, LaneRow& sums) {
  // The outer loop runs over the terms, so each lane receives its additions in the order of t, as
  // in the vector kernels.
  for (int t = 0; t < count; ++t)
    for (int i = 0; i < kBepRows; ++i)
      sums[i] = static_cast<float>(sums[i] + static_cast<double>(rows[t][i]) * coef[t]);
}

// The product is narrowed to float before the addition; doing it all in double could round
// differently from the vector kernels.
void update_plain(float* const* rows, const double* coef, int count, const LaneRow& x,
                  const Keep& keep) {
  for (int t = 0; t < count; ++t)
    for (int j = 0; j < kBepRows; ++j)
      if (!keep[j]) rows[t][j] = rows[t][j] + static_cast<float>(coef[t] * x[j]);
}

SumsFn sums_impl = sums_plain;
UpdateFn update_impl = update_plain;
AcrossFn across_impl = across_by_columns;
#endif
}  // namespace

// Adds to what sums already holds, so the caller sets the starting values; a count of 0 leaves
// lanes 0 to 21 as they are.
void lane_sums(const float* const* rows, const float* coef, int count, LaneRow& sums) {
  sums_impl(rows, coef, count, sums);
}

void lane_sums_across(const float* const* w, const int8_t* order, const float* coef, int count,
                      LaneRow& sums) {
  across_impl(w, order, coef, count, sums);
}

// Rows are finished one after another, so a row listed twice receives both changes.
void lane_update(float* const* rows, const double* coef, int count, const LaneRow& x,
                 const Keep& keep) {
  update_impl(rows, coef, count, x, keep);
}

// The output must not overlap the input rows, because columns are stored while later rows are
// still unread.
void lane_transpose(const float* const* rows, std::array<LaneRow, kBepRows>& cols) {
#if defined(__x86_64__)
  // Blocks of 4 x 4; the last block row reads two rows of zeros (which
  // become the padding lanes) and the last block column only two weights.
  static const float zeros[kBepRows] = {};
  const float* r[kLaneRows];
  for (int i = 0; i < kLaneRows; ++i) r[i] = i < kBepRows ? rows[i] : zeros;
  // At i = 20 the group is rows 20 and 21 plus two zero rows, so one store fills lanes 20 and 21
  // and clears 22 and 23.
  for (int i = 0; i < kLaneRows; i += 4) {
    for (int j = 0; j < 4 * kQuads; j += 4) {
      __m128 r0 = _mm_loadu_ps(r[i] + j), r1 = _mm_loadu_ps(r[i + 1] + j);
      __m128 r2 = _mm_loadu_ps(r[i + 2] + j), r3 = _mm_loadu_ps(r[i + 3] + j);
      _MM_TRANSPOSE4_PS(r0, r1, r2, r3);
      _mm_storeu_ps(cols[j].data() + i, r0);
      _mm_storeu_ps(cols[j + 1].data() + i, r1);
      _mm_storeu_ps(cols[j + 2].data() + i, r2);
      _mm_storeu_ps(cols[j + 3].data() + i, r3);
    }
    // Columns 20 and 21 remain. After the transpose r2 and r3 would be columns 22 and 23, which do
    // not exist, so they are dropped.
    const int j = 4 * kQuads;
    auto half = [&](int k) {
      return _mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(r[i + k] + j)));
    };
    __m128 r0 = half(0), r1 = half(1), r2 = half(2), r3 = half(3);
    _MM_TRANSPOSE4_PS(r0, r1, r2, r3);
    _mm_storeu_ps(cols[j].data() + i, r0);
    _mm_storeu_ps(cols[j + 1].data() + i, r1);
  }
#else
  for (int i = 0; i < kBepRows; ++i)
    for (int j = 0; j < kBepRows; ++j) cols[j][i] = rows[i][j];
  for (auto& col : cols) col[kBepRows] = col[kBepRows + 1] = 0.0f;
#endif
}

// Repeats the start-up test, so a processor that has AVX2 but runs it slower goes back to SSE2.
void lane_use_default() {
#if defined(__x86_64__)
  lane_use_widest(wide_by_default());
#endif
}

namespace {
void across_by_columns(const float* const* w, const int8_t* order, const float* coef, int count,
                       LaneRow& sums) {
  std::array<LaneRow, kBepRows> cols;
  lane_transpose(w, cols);
  const float* rows[kBepRows];
  // Column j holds weight j of all PEs, so term t becomes an ordinary row. count may be at most
  // 22, the size of rows.
  for (int t = 0; t < count; ++t) rows[t] = cols[order[t]].data();
  sums_impl(rows, coef, count, sums);
}
}  // namespace

// Switches all three pointers together, since across_by_columns ends in sums_impl. Asking for the
// widest still returns false where the processor lacks it.
bool lane_use_widest(bool widest) {
#if defined(__x86_64__)
  bool wide = widest && wide_available();
  sums_impl = wide ? sums_avx2 : sums_sse2;
  update_impl = wide ? update_avx2 : update_sse2;
  across_impl = wide ? across_by_columns : across_sse2;
  return wide;
#else
  (void)widest;
  return false;
#endif
}
