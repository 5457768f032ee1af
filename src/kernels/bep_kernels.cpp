#include "kernels/bep_kernels.h"

#include <cstring>
#include <limits>

#include "kernels/exp_steps.h"
#include "kernels/sigmoid.h"

#if defined(__x86_64__)
#include <immintrin.h>

#include "kernels/turn8.h"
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

void across_plain(const float* const* w, const uint8_t* on, const float* x, LaneRow& sums) {
  for (int j = 0; j < kRows; ++j)
    if (on[j])
      for (int i = 0; i < kRows; ++i)
        sums[i] = static_cast<float>(sums[i] + static_cast<double>(w[i][j]) * x[j]);
}

void sigmoid_plain(const LaneRow& x, float gain, int range, LaneRow& out) {
  for (int i = 0; i < kLaneRows; ++i) out[i] = sigmoid(x[i], gain, range);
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

template <int W>
[[gnu::always_inline]] inline void sigmoid_vectors(const LaneRow& x, float gain, int range, LaneRow& out) {
  using D = typename Lanes<W>::D;
  using U = typename Lanes<W>::U;
  using S = typename Lanes<W>::S;
  using F = typename Lanes<W>::F;
  using namespace exp_steps;
  const double neg = static_cast<double>(gain) * (-1.0);
  const double top = range == 1 ? 2.0 : 1.0;
  const bool below = range == 1 || range == 2;
  for (int q = 0; q < kLaneRows; q += W) {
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
    if (kMasked) changed = _mm_or_ps(_mm_and_ps(km[kQuads], old), _mm_andnot_ps(km[kQuads], changed));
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

// A few pairs of PEs at a time, so that their pointers stay in registers
// while the steps run; each pair takes weight j of its two PEs.
template <int kBlock>
void across_block(const float* const* w, int g0, const uint8_t* on, const float* x, LaneRow& sums) {
  const float* a[kBlock];
  const float* b[kBlock];
  __m128d acc[kBlock];
  for (int k = 0; k < kBlock; ++k) {
    a[k] = w[2 * (g0 + k)];
    b[k] = w[2 * (g0 + k) + 1];
    acc[k] = load_pair(sums.data() + 2 * (g0 + k));
  }
  for (int j = 0; j < kRows; ++j) {
    if (!on[j]) continue;
    const __m128d xj = _mm_set1_pd(x[j]);
    for (int k = 0; k < kBlock; ++k) {
      __m128d wd = _mm_cvtps_pd(_mm_unpacklo_ps(_mm_load_ss(a[k] + j), _mm_load_ss(b[k] + j)));
      acc[k] = round_to_float(_mm_add_pd(acc[k], _mm_mul_pd(wd, xj)));
    }
  }
  for (int k = 0; k < kBlock; ++k) store_pair(sums.data() + 2 * (g0 + k), _mm_cvtpd_ps(acc[k]));
}

void across_sse2(const float* const* w, const uint8_t* on, const float* x, LaneRow& sums) {
  across_block<4>(w, 0, on, x, sums);
  across_block<4>(w, 4, on, x, sums);
  across_block<3>(w, 8, on, x, sums);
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

// Weights first..first+3 of four PEs, turned so that t[q] holds weight
// first + q of each; the last block has two weights.
[[gnu::always_inline]] inline void turn(const float* const* w, int first, __m128* t) {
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

// Weights first.. of four PEs into their sums, turned in registers: the
// shuffles of one group fill the waits of the others' sums.
[[gnu::always_inline]] BEP_WIDE inline void across_group(__m256d& acc, const float* const* w, int first,
                                                         int count, const uint8_t* on, const __m256d* xs) {
  __m128 t[4];
  turn(w, first, t);
  for (int q = 0; q < count; ++q)
    if (on[first + q]) acc = step4(acc, t[q], xs[first + q]);
}

BEP_WIDE void across_avx2(const float* const* w, const uint8_t* on, const float* x, LaneRow& sums) {
  static const float zeros[kRows] = {};
  const float* pe[kLaneRows];
  for (int i = 0; i < kLaneRows; ++i) pe[i] = i < kRows ? w[i] : zeros;
  __m256d xs[kRows];
  for (int j = 0; j < kRows; ++j) xs[j] = _mm256_set1_pd(x[j]);
  const float* s = sums.data();
  __m256d a0 = _mm256_cvtps_pd(_mm_loadu_ps(s)), a1 = _mm256_cvtps_pd(_mm_loadu_ps(s + 4));
  __m256d a2 = _mm256_cvtps_pd(_mm_loadu_ps(s + 8)), a3 = _mm256_cvtps_pd(_mm_loadu_ps(s + 12));
  __m256d a4 = _mm256_cvtps_pd(_mm_loadu_ps(s + 16)), a5 = _mm256_cvtps_pd(load_half(s + 20));
  for (int first = 0; first < kRows; first += 4) {
    const int count = first + 4 <= kRows ? 4 : kRows - first;
    across_group(a0, pe, first, count, on, xs);
    across_group(a1, pe + 4, first, count, on, xs);
    across_group(a2, pe + 8, first, count, on, xs);
    across_group(a3, pe + 12, first, count, on, xs);
    across_group(a4, pe + 16, first, count, on, xs);
    across_group(a5, pe + 20, first, count, on, xs);
  }
  float* o = sums.data();
  _mm_storeu_ps(o, _mm256_cvtpd_ps(a0));
  _mm_storeu_ps(o + 4, _mm256_cvtpd_ps(a1));
  _mm_storeu_ps(o + 8, _mm256_cvtpd_ps(a2));
  _mm_storeu_ps(o + 12, _mm256_cvtpd_ps(a3));
  _mm_storeu_ps(o + 16, _mm256_cvtpd_ps(a4));
  store_pair(o + 20, _mm256_cvtpd_ps(a5));
}

// ---- AVX-512: the sums of eight PEs to a vector; the forward step turns a
// block of four weights of all 24 lanes at once in its 32 registers. The
// product is a separate multiplication, off the chain of additions.

#define BEP_512 __attribute__((target("avx512f,avx512vl,avx2,fma")))

// One exact step of eight sums (the zero-masked forms: the plain ones trip
// a false warning of GCC 12).
[[gnu::always_inline]] BEP_512 inline __m512d step8(__m512d acc, __m256 w, __m512d x) {
  const __m512d sum = _mm512_add_pd(acc, _mm512_mul_pd(_mm512_maskz_cvtps_pd(0xFF, w), x));
  return _mm512_maskz_cvtps_pd(0xFF, _mm512_maskz_cvtpd_ps(0xFF, sum));
}

BEP_512 __m512d load8(const float* s, __mmask8 in_row) {
  return _mm512_maskz_cvtps_pd(0xFF, _mm256_maskz_loadu_ps(in_row, s));
}

BEP_512 void store8(float* o, __m512d v, __mmask8 in_row) {
  _mm256_mask_storeu_ps(o, in_row, _mm512_maskz_cvtpd_ps(0xFF, v));
}

BEP_512 void across_avx512(const float* const* w, const uint8_t* on, const float* x, LaneRow& sums) {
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

BEP_512 void sums_avx512(const float* const* rows, const float* coef, int count, LaneRow& sums) {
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

BEP_512 void sigmoid_avx512(const LaneRow& x, float gain, int range, LaneRow& out) {
  sigmoid_vectors<8>(x, gain, range, out);
}

// Eight weights of a row at a time; a kept weight is never written (the
// store is masked), and the last eight stop at the row's end.
BEP_512 void update_avx512(float* const* rows, const double* scale, int count, const LaneCoef& lane,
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
BEP_512 void update_sums_avx512(float* const* rows, const double* scale, int count, const LaneCoef& lane,
                                const LaneKeep& keep, const float* coef, LaneRow& sums) {
  if (any_kept(keep)) {
    update_avx512(rows, scale, count, lane, keep);
    sums_avx512(rows, coef, count, sums);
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

template <bool kMasked>
BEP_WIDE void update_avx2_rows(float* const* rows, const double* scale, int count, const LaneCoef& lane,
                               const LaneKeep& keep) {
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
BEP_WIDE void sigmoid_avx2(const LaneRow& x, float gain, int range, LaneRow& out) {
  sigmoid_vectors<4>(x, gain, range, out);
}

void sigmoid_sse2(const LaneRow& x, float gain, int range, LaneRow& out) {
  sigmoid_vectors<2>(x, gain, range, out);
}
#endif

}  // namespace

void lane_sums(const float* const* rows, const float* coef, int count, LaneRow& sums) {
#if defined(__x86_64__)
  switch (kernel_set()) {
    case KernelSet::avx512: return sums_avx512(rows, coef, count, sums);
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
    case KernelSet::avx512: return update_avx512(rows, scale, count, lane, keep);
    case KernelSet::avx2: return update_avx2(rows, scale, count, lane, keep);
    case KernelSet::sse2: return update_sse2(rows, scale, count, lane, keep);
    case KernelSet::portable: break;
  }
#endif
  update_plain(rows, scale, count, lane, keep);
}

void lane_update_sums(float* const* rows, const double* scale, int count, const LaneCoef& lane,
                      const LaneKeep& keep, const float* coef, LaneRow& sums) {
#if defined(__x86_64__)
  if (kernel_set() == KernelSet::avx512)
    return update_sums_avx512(rows, scale, count, lane, keep, coef, sums);
#endif
  lane_update(rows, scale, count, lane, keep);
  lane_sums(rows, coef, count, sums);
}

void lane_sums_across(const float* const* w, const uint8_t* on, const float* x, LaneRow& sums) {
#if defined(__x86_64__)
  switch (kernel_set()) {
    case KernelSet::avx512: return across_avx512(w, on, x, sums);
    case KernelSet::avx2: return across_avx2(w, on, x, sums);
    case KernelSet::sse2: return across_sse2(w, on, x, sums);
    case KernelSet::portable: break;
  }
#endif
  across_plain(w, on, x, sums);
}

void lane_sigmoid(const LaneRow& x, float gain, int range, LaneRow& out) {
#if defined(__x86_64__)
  switch (kernel_set()) {
    case KernelSet::avx512: return sigmoid_avx512(x, gain, range, out);
    case KernelSet::avx2: return sigmoid_avx2(x, gain, range, out);
    case KernelSet::sse2: return sigmoid_sse2(x, gain, range, out);
    case KernelSet::portable: break;
  }
#endif
  sigmoid_plain(x, gain, range, out);
}
