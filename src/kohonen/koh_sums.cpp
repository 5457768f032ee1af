/*
 * Computes dot products and sums of squares for many PE weight blocks, and moves one block toward
 * the input. A caller takes a KohLines snapshot with koh_lines and passes it on; it must be taken
 * again once a mask or an input changes. On x86-64, sum_all splits the blocks into groups of 16
 * and side_by_side picks the AVX2 or the SSE2 version by koh_wide_vectors, while a lone block goes
 * through sum_one. Other processors use sum_one for every block.
 */
#include "kohonen/koh_sums.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {

// One PE's sum, the reference every faster path must match bit for bit.
template <bool Squares>
float sum_one(const float* w, const KohLines& lines) {
  // Being a float, s is rounded after each line, and that decides the result: 16777216 + 1 + 1
  // stays 16777216 here, where a double total would reach 16777218.
  float s = 0.0f;
  for (int k = 0; k < kKohLines; ++k) {
    if (!lines.on[k]) continue;
    const double v = w[k];
    s = static_cast<float>(s + v * (Squares ? v : lines.x[k]));
  }
  return s;
}

#if defined(__x86_64__)

constexpr int kSide = 16;  // PEs advancing together: four vectors of four

// Lines first..first+3 of four blocks, turned so that t[i] holds line
// first + i of each; at the end of a block only two lines are left.
[[gnu::always_inline]] inline void turn(const float* const* w, int first, __m128* t) {
  if (first + 4 <= kKohLines) {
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

__attribute__((target("avx2"), always_inline)) inline __m256d add_avx(__m256d s, __m128 t,
                                                                             __m256d x) {
  const __m256d v = _mm256_cvtps_pd(t);
  // The trip to float32 and back rounds the sum as the float s in sum_one does. Dropping it would
  // keep extra digits and change the bits.
  return _mm256_cvtps_pd(_mm256_cvtpd_ps(_mm256_add_pd(s, _mm256_mul_pd(v, x))));
}

__attribute__((target("avx2"), always_inline)) inline __m256d add_square_avx(__m256d s,
                                                                                    __m128 t) {
  const __m256d v = _mm256_cvtps_pd(t);
  return _mm256_cvtps_pd(_mm256_cvtpd_ps(_mm256_add_pd(s, _mm256_mul_pd(v, v))));
}

template <bool Squares>
__attribute__((target("avx2"))) void side_by_side_avx(const float* const* w, const KohLines& lines,
                                                      float* out) {
  __m256d s0 = _mm256_setzero_pd(), s1 = s0, s2 = s0, s3 = s0;
  for (int first = 0; first < kKohLines; first += 4) {
    __m128 t0[4], t1[4], t2[4], t3[4];
    turn(w, first, t0);
    turn(w + 4, first, t1);
    turn(w + 8, first, t2);
    turn(w + 12, first, t3);
    // This is 4 up to first 16 and 2 at first 20, where t[2] and t[3] hold no lines and lines.on
    // must not be read any further.
    const int count = first + 4 <= kKohLines ? 4 : kKohLines - first;
    for (int i = 0; i < count; ++i) {
      if (!lines.on[first + i]) continue;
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
  // Each lane already holds a float32 value, so this last conversion loses nothing. s0 to s3 go
  // out in block order.
  _mm_storeu_ps(out, _mm256_cvtpd_ps(s0));
  _mm_storeu_ps(out + 4, _mm256_cvtpd_ps(s1));
  _mm_storeu_ps(out + 8, _mm256_cvtpd_ps(s2));
  _mm_storeu_ps(out + 12, _mm256_cvtpd_ps(s3));
}

// Two lanes of doubles per register: each vector of four PEs is two halves.
[[gnu::always_inline]] inline __m128d add_sse(__m128d s, __m128 t, __m128d x, bool squares) {
  const __m128d v = _mm_cvtps_pd(t);
  return _mm_cvtps_pd(_mm_cvtpd_ps(_mm_add_pd(s, _mm_mul_pd(v, squares ? v : x))));
}

template <bool Squares>
void side_by_side_sse(const float* const* w, const KohLines& lines, float* out) {
  __m128d s[8];
  for (auto& h : s) h = _mm_setzero_pd();
  for (int first = 0; first < kKohLines; first += 4) {
    __m128 t[4][4];
    for (int g = 0; g < 4; ++g) turn(w + 4 * g, first, t[g]);
    const int count = first + 4 <= kKohLines ? 4 : kKohLines - first;
    for (int i = 0; i < count; ++i) {
      if (!lines.on[first + i]) continue;
      const __m128d x = _mm_set1_pd(lines.x[first + i]);
      for (int g = 0; g < 4; ++g) {
        s[2 * g] = add_sse(s[2 * g], t[g][i], x, Squares);
        // movehl brings the upper two PEs down, because the conversion to double takes only the
        // lower two floats. Thus s[2 * g] sums PEs 0 and 1 of group g, and s[2 * g + 1] PEs 2 and
        // 3.
        s[2 * g + 1] = add_sse(s[2 * g + 1], _mm_movehl_ps(t[g][i], t[g][i]), x, Squares);
      }
    }
  }
  for (int g = 0; g < 4; ++g)
    _mm_storeu_ps(out + 4 * g, _mm_movelh_ps(_mm_cvtpd_ps(s[2 * g]), _mm_cvtpd_ps(s[2 * g + 1])));
}

const float kZeroBlock[kKohLines] = {};

bool has_avx2() {
  // Makes the feature query valid even this early, as has_avx2 runs during static initialisation.
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2");
}

template <bool Squares>
void side_by_side(const float* const* w, const KohLines& lines, float* out) {
  if (koh_wide_vectors)
    side_by_side_avx<Squares>(w, lines, out);
  else
    side_by_side_sse<Squares>(w, lines, out);
}

template <bool Squares>
void sum_all(float* const* blocks, int n, const KohLines& lines, float* out) {
  if (n == 1) {  // a single PE gains nothing from company
    out[0] = sum_one<Squares>(blocks[0], lines);
    return;
  }
  int i = 0;
  // For 1,100 blocks this makes 68 full groups, 1,088 PEs, and leaves 12. With n zero nothing runs
  // and out is not written.
  for (; i + kSide <= n; i += kSide) side_by_side<Squares>(blocks + i, lines, out + i);
  if (i == n) return;
  // The last few PEs keep company with zero blocks.
  const float* w[kSide];
  float s[kSide];
  // With 12 blocks left, w[12] to w[15] point at kZeroBlock, so the vector code has 16 readable
  // blocks. Their sums land in s and are not copied to out.
  for (int j = 0; j < kSide; ++j) w[j] = i + j < n ? blocks[i + j] : kZeroBlock;
  side_by_side<Squares>(w, lines, s);
  for (int j = 0; i + j < n; ++j) out[i + j] = s[j];
}

#else

bool has_avx2() { return false; }

template <bool Squares>
void sum_all(float* const* blocks, int n, const KohLines& lines, float* out) {
  for (int i = 0; i < n; ++i) out[i] = sum_one<Squares>(blocks[i], lines);
}

#endif

}  // namespace

// Until this initialiser has run the flag is false, which merely selects the SSE version.
bool koh_wide_vectors = has_avx2();

KohLines koh_lines() {
  KohLines l;
  l.none_masked = true;
  for (int k = 0; k < kKohLines; ++k) {
    l.on[k] = koh_net.masked[k] == 0 ? 1 : 0;
    l.x[k] = koh_net.inputs[k].val;
    l.none_masked = l.none_masked && l.on[k];
  }
  return l;
}

void koh_move_weights(float* w, const KohLines& lines, double rate) {
  int k = 0;
#if defined(__x86_64__)
  if (lines.none_masked) {
    // Four lines at a time, each lane the same expression as alone.
    const __m128d r = _mm_set1_pd(rate);
    for (; k + 4 <= kKohLines; k += 4) {
      const __m128 w4 = _mm_loadu_ps(w + k);
      const __m128d lo = _mm_cvtps_pd(w4);
      const __m128d hi = _mm_cvtps_pd(_mm_movehl_ps(w4, w4));
      const __m128d new_lo = _mm_add_pd(lo, _mm_mul_pd(r, _mm_sub_pd(_mm_loadu_pd(&lines.x[k]), lo)));
      const __m128d new_hi =
          _mm_add_pd(hi, _mm_mul_pd(r, _mm_sub_pd(_mm_loadu_pd(&lines.x[k + 2]), hi)));
      _mm_storeu_ps(w + k, _mm_movelh_ps(_mm_cvtpd_ps(new_lo), _mm_cvtpd_ps(new_hi)));
    }
  }
#endif
  for (; k < kKohLines; ++k) {
    if (!lines.on[k]) continue;
    const double wk = w[k];
    // With rate 0.5, a weight of 0.2 and an input of 0.6 give 0.2 + 0.5 * 0.4 = 0.4.
    w[k] = static_cast<float>(wk + rate * (lines.x[k] - wk));
  }
}

void koh_sum_products(float* const* blocks, int n, const KohLines& lines, float* out) {
  sum_all<false>(blocks, n, lines, out);
}

void koh_sum_squares(float* const* blocks, int n, const KohLines& lines, float* out) {
  sum_all<true>(blocks, n, lines, out);
}
