// The 8 x 4 turn both engines' forward sums share: four weights (or lines)
// of eight PEs as four vectors of the eight PEs. Internal to the kernels.
#pragma once

#if defined(__x86_64__)
#include <immintrin.h>

#include "kernels/kernel_set.h"

// Weights first..first+3 of the rows w[0..7], each kKernelRows long: t[q]
// holds weight first + q of each; the last block has two weights. Two
// vectors hold the four weights of four rows each; one two-source permute
// per weight picks it from all eight.
[[gnu::always_inline]] __attribute__((target("avx512f,avx512vl"))) inline void turn8(const float* const* w,
                                                                                     int first, __m256* t) {
  __m128 p[8];
  if (first + 4 <= kKernelRows) {
    for (int k = 0; k < 8; ++k) p[k] = _mm_loadu_ps(w[k] + first);
  } else {
    for (int k = 0; k < 8; ++k)
      p[k] = _mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(w[k] + first)));
  }
  __m512 a = _mm512_castps128_ps512(p[0]), b = _mm512_castps128_ps512(p[4]);
  a = _mm512_insertf32x4(a, p[1], 1);
  a = _mm512_insertf32x4(a, p[2], 2);
  a = _mm512_insertf32x4(a, p[3], 3);
  b = _mm512_insertf32x4(b, p[5], 1);
  b = _mm512_insertf32x4(b, p[6], 2);
  b = _mm512_insertf32x4(b, p[7], 3);
  for (int q = 0; q < 4; ++q) {
    // Element 4 * row + q of a (rows 0..3), then of b (16 + ..., rows 4..7).
    const __m512i pick = _mm512_setr_epi32(q, 4 + q, 8 + q, 12 + q, 16 + q, 20 + q, 24 + q, 28 + q, 0, 0, 0,
                                           0, 0, 0, 0, 0);
    const __m512d both = _mm512_castps_pd(_mm512_permutex2var_ps(a, pick, b));
    t[q] = _mm256_castpd_ps(_mm512_maskz_extractf64x4_pd(0xF, both, 0));  // no GCC 12 warning
  }
}
#endif
