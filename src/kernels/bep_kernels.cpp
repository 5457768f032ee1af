#include "kernels/bep_kernels.h"

#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {

constexpr int kRows = kKernelRows;

// ---- The plain loops: one PE after another, the reference of every kernel.

void sums_plain(const float* const* rows, const float* coef, int count, LaneRow& sums) {
  for (int t = 0; t < count; ++t)
    for (int i = 0; i < kRows; ++i)
      sums[i] = static_cast<float>(sums[i] + static_cast<double>(rows[t][i]) * coef[t]);
}

void update_plain(float* const* rows, const double* scale, int count, const LaneCoef& lane,
                  const LaneKeep& keep) {
  for (int t = 0; t < count; ++t)
    for (int j = 0; j < kRows; ++j)
      if (!keep[j]) rows[t][j] = rows[t][j] + static_cast<float>(scale[t] * lane[j]);
}

void transpose_plain(const float* const* rows, LaneRow* cols) {
  for (int i = 0; i < kRows; ++i)
    for (int j = 0; j < kRows; ++j) cols[j][i] = rows[i][j];
  for (int j = 0; j < kRows; ++j) cols[j][kRows] = cols[j][kRows + 1] = 0.0f;
}

bool equal_plain(const float* const* rows, const LaneRow* copy) {
  for (int i = 0; i < kRows; ++i)
    if (std::memcmp(rows[i], copy[i].data(), sizeof(float) * kRows) != 0) return false;
  return true;
}

#if defined(__x86_64__)
constexpr int kPairs = kRows / 2;
constexpr int kQuads = kRows / 4;  // whole groups of four; a pair is left over

inline __m128d load_pair(const float* p) {
  return _mm_cvtps_pd(_mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p))));
}

inline __m128 load_half(const float* p) {
  return _mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)));
}

inline void store_pair(float* p, __m128 v) {
  _mm_storel_epi64(reinterpret_cast<__m128i*>(p), _mm_castps_si128(v));
}

// ---- SSE2: two lanes of doubles per register.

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
  for (int g = 0; g < kPairs; ++g) store_pair(sums.data() + 2 * g, _mm_cvtpd_ps(acc[g]));
}

template <bool kMasked>
void update_sse2_rows(float* const* rows, const double* scale, int count, const LaneCoef& lane,
                      const LaneKeep& keep) {
  __m128 km[kQuads + 1];
  for (int q = 0; q <= kQuads; ++q)
    km[q] = _mm_castsi128_ps(_mm_loadu_si128(reinterpret_cast<const __m128i*>(keep.data() + 4 * q)));
  for (int t = 0; t < count; ++t) {
    float* w = rows[t];
    const __m128d c = _mm_set1_pd(scale[t]);
    for (int q = 0; q < kQuads; ++q) {
      __m128 d = _mm_movelh_ps(_mm_cvtpd_ps(_mm_mul_pd(c, _mm_loadu_pd(lane.data() + 4 * q))),
                               _mm_cvtpd_ps(_mm_mul_pd(c, _mm_loadu_pd(lane.data() + 4 * q + 2))));
      __m128 old = _mm_loadu_ps(w + 4 * q);
      __m128 changed = _mm_add_ps(old, d);
      if (kMasked) changed = _mm_or_ps(_mm_and_ps(km[q], old), _mm_andnot_ps(km[q], changed));
      _mm_storeu_ps(w + 4 * q, changed);
    }
    float* tail = w + 4 * kQuads;
    __m128 old = load_half(tail);
    __m128 changed = _mm_add_ps(old, _mm_cvtpd_ps(_mm_mul_pd(c, _mm_loadu_pd(lane.data() + 4 * kQuads))));
    if (kMasked)
      changed = _mm_or_ps(_mm_and_ps(km[kQuads], old), _mm_andnot_ps(km[kQuads], changed));
    store_pair(tail, changed);
  }
}

bool any_kept(const LaneKeep& keep) {
  for (int j = 0; j < kRows; ++j)
    if (keep[j]) return true;
  return false;
}

void update_sse2(float* const* rows, const double* scale, int count, const LaneCoef& lane,
                 const LaneKeep& keep) {
  if (any_kept(keep))
    update_sse2_rows<true>(rows, scale, count, lane, keep);
  else
    update_sse2_rows<false>(rows, scale, count, lane, keep);
}

// Blocks of 4 x 4; the last block row reads two rows of zeros (which become
// the padding lanes) and the last block column only two weights.
void transpose_sse2(const float* const* rows, LaneRow* cols) {
  static const float zeros[kRows] = {};
  const float* r[kLaneRows];
  for (int i = 0; i < kLaneRows; ++i) r[i] = i < kRows ? rows[i] : zeros;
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
    const int j = 4 * kQuads;
    __m128 r0 = load_half(r[i] + j), r1 = load_half(r[i + 1] + j);
    __m128 r2 = load_half(r[i + 2] + j), r3 = load_half(r[i + 3] + j);
    _MM_TRANSPOSE4_PS(r0, r1, r2, r3);
    _mm_storeu_ps(cols[j].data() + i, r0);
    _mm_storeu_ps(cols[j + 1].data() + i, r1);
  }
}

// Bits, not values: a NaN equals itself and -0.0 differs from +0.0.
bool equal_sse2(const float* const* rows, const LaneRow* copy) {
  __m128i diff = _mm_setzero_si128();
  for (int i = 0; i < kRows; ++i) {
    const auto* a = reinterpret_cast<const __m128i*>(rows[i]);
    const auto* b = reinterpret_cast<const __m128i*>(copy[i].data());
    for (int q = 0; q < kQuads; ++q)
      diff = _mm_or_si128(diff, _mm_xor_si128(_mm_loadu_si128(a + q), _mm_loadu_si128(b + q)));
    diff = _mm_or_si128(diff, _mm_xor_si128(_mm_loadl_epi64(a + kQuads), _mm_loadl_epi64(b + kQuads)));
  }
  return _mm_movemask_epi8(_mm_cmpeq_epi8(diff, _mm_setzero_si128())) == 0xFFFF;
}

// ---- AVX2 with FMA: four lanes of doubles per register.

#define BEP_WIDE __attribute__((target("avx2,fma")))

// One exact step of four sums: the product of two floats is exact in double,
// so the fused multiply-add rounds only the sum.
BEP_WIDE inline __m256d step4(__m256d acc, __m128 w, __m256d x) {
  return _mm256_cvtps_pd(_mm256_cvtpd_ps(_mm256_fmadd_pd(_mm256_cvtps_pd(w), x, acc)));
}

// Six named accumulators, so that they stay in registers at any level of
// optimisation.
BEP_WIDE void sums_avx2(const float* const* rows, const float* coef, int count, LaneRow& sums) {
  const float* s = sums.data();
  __m256d a0 = _mm256_cvtps_pd(_mm_loadu_ps(s)), a1 = _mm256_cvtps_pd(_mm_loadu_ps(s + 4));
  __m256d a2 = _mm256_cvtps_pd(_mm_loadu_ps(s + 8)), a3 = _mm256_cvtps_pd(_mm_loadu_ps(s + 12));
  __m256d a4 = _mm256_cvtps_pd(_mm_loadu_ps(s + 16)), a5 = _mm256_cvtps_pd(load_half(s + 20));
  for (int t = 0; t < count; ++t) {
    const float* r = rows[t];
    const __m256d x = _mm256_set1_pd(coef[t]);
    a0 = step4(a0, _mm_loadu_ps(r), x);
    a1 = step4(a1, _mm_loadu_ps(r + 4), x);
    a2 = step4(a2, _mm_loadu_ps(r + 8), x);
    a3 = step4(a3, _mm_loadu_ps(r + 12), x);
    a4 = step4(a4, _mm_loadu_ps(r + 16), x);
    a5 = step4(a5, load_half(r + 20), x);
  }
  float* o = sums.data();
  _mm_storeu_ps(o, _mm256_cvtpd_ps(a0));
  _mm_storeu_ps(o + 4, _mm256_cvtpd_ps(a1));
  _mm_storeu_ps(o + 8, _mm256_cvtpd_ps(a2));
  _mm_storeu_ps(o + 12, _mm256_cvtpd_ps(a3));
  _mm_storeu_ps(o + 16, _mm256_cvtpd_ps(a4));
  store_pair(o + 20, _mm256_cvtpd_ps(a5));
}

template <bool kMasked>
BEP_WIDE void update_avx2_rows(float* const* rows, const double* scale, int count,
                               const LaneCoef& lane, const LaneKeep& keep) {
  __m256d xd[kQuads + 1];
  for (int q = 0; q <= kQuads; ++q) xd[q] = _mm256_loadu_pd(lane.data() + 4 * q);
  __m128 km[kQuads + 1];
  for (int q = 0; q <= kQuads; ++q)
    km[q] = _mm_castsi128_ps(_mm_loadu_si128(reinterpret_cast<const __m128i*>(keep.data() + 4 * q)));
  for (int t = 0; t < count; ++t) {
    float* w = rows[t];
    const __m256d c = _mm256_set1_pd(scale[t]);
    for (int q = 0; q < kQuads; ++q) {
      __m128 old = _mm_loadu_ps(w + 4 * q);
      __m128 changed = _mm_add_ps(old, _mm256_cvtpd_ps(_mm256_mul_pd(c, xd[q])));
      if (kMasked) changed = _mm_blendv_ps(changed, old, km[q]);
      _mm_storeu_ps(w + 4 * q, changed);
    }
    float* tail = w + 4 * kQuads;
    __m128 old = load_half(tail);
    __m128 changed = _mm_add_ps(old, _mm256_cvtpd_ps(_mm256_mul_pd(c, xd[kQuads])));
    if (kMasked) changed = _mm_blendv_ps(changed, old, km[kQuads]);
    store_pair(tail, changed);
  }
}

BEP_WIDE void update_avx2(float* const* rows, const double* scale, int count, const LaneCoef& lane,
                          const LaneKeep& keep) {
  if (any_kept(keep))
    update_avx2_rows<true>(rows, scale, count, lane, keep);
  else
    update_avx2_rows<false>(rows, scale, count, lane, keep);
}
#endif

}  // namespace

void lane_sums(const float* const* rows, const float* coef, int count, LaneRow& sums) {
#if defined(__x86_64__)
  switch (kernel_set()) {
    case KernelSet::avx2: return sums_avx2(rows, coef, count, sums);
    case KernelSet::sse2: return sums_sse2(rows, coef, count, sums);
    case KernelSet::portable: break;
  }
#endif
  sums_plain(rows, coef, count, sums);
}

void lane_update(float* const* rows, const double* scale, int count, const LaneCoef& lane,
                 const LaneKeep& keep) {
#if defined(__x86_64__)
  switch (kernel_set()) {
    case KernelSet::avx2: return update_avx2(rows, scale, count, lane, keep);
    case KernelSet::sse2: return update_sse2(rows, scale, count, lane, keep);
    case KernelSet::portable: break;
  }
#endif
  update_plain(rows, scale, count, lane, keep);
}

void lane_transpose(const float* const* rows, LaneRow* cols) {
#if defined(__x86_64__)
  if (kernel_set() != KernelSet::portable) return transpose_sse2(rows, cols);
#endif
  transpose_plain(rows, cols);
}

bool lanes_equal(const float* const* rows, const LaneRow* copy) {
#if defined(__x86_64__)
  if (kernel_set() != KernelSet::portable) return equal_sse2(rows, copy);
#endif
  return equal_plain(rows, copy);
}
