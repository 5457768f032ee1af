// The steps of the sigmoid's exponential, written once for a plain double
// and for vectors of doubles (GCC's vector types), so that every lane of a
// kernel takes exactly the operations of the plain function, in the same
// order: the lanes and the plain function give the same bits by
// construction, since the build never fuses a multiplication and an
// addition (-ffp-contract=off). Internal to the kernels.
#pragma once

#include <cstdint>
#include <cstring>

namespace exp_steps {

// The bits of from as a To (std::bit_cast, but through references).
template <class To, class From>
[[gnu::always_inline]] inline void recast(const From& from, To& to) {
  static_assert(sizeof(To) == sizeof(From));
  std::memcpy(&to, &from, sizeof to);
}

// 1 / ln 2; ln 2 split so that k * kLn2Hi is exact for every k in reach.
constexpr double kInvLn2 = 0x1.71547652b82fep0;
constexpr double kLn2Hi = 0x1.62e42fee00000p-1;
constexpr double kLn2Lo = 0x1.a39ef35793c76p-33;
// Adding 1.5 * 2^52 rounds to an integer and leaves it in the low bits.
constexpr double kShift = 0x1.8p52;
// Beyond these the exponential is infinite, or rounds to zero.
constexpr double kHighest = 0x1.62e42fefa39efp9;  // ln of the largest double
constexpr double kLowest = -746.0;
// 1/n! for n = 2..13: with |r| <= ln 2 / 2, r^14/14! is below 2^-57.
constexpr double kC[12] = {
    0x1.0000000000000p-1,  0x1.5555555555555p-3,  0x1.5555555555555p-5,  0x1.1111111111111p-7,
    0x1.6c16c16c16c17p-10, 0x1.a01a01a01a01ap-13, 0x1.a01a01a01a01ap-16, 0x1.71de3a556c734p-19,
    0x1.27e4fb7789f5cp-22, 0x1.ae64567f544e4p-26, 0x1.1eed8eff8d898p-29, 0x1.6124613a86d09p-33,
};

// e := e^a for a in [kLowest, kHighest] (out of range and NaN lanes get
// whatever the steps give; the caller replaces them). D is double or a
// vector of doubles, U the unsigned 64-bit integers of the same shape and S
// the signed ones. References, not values: a vector passed by value would
// take the ABI of the widest set.
template <class D, class U, class S>
[[gnu::always_inline]] inline void in_range(const D& a, D& e) {
  const D t = a * kInvLn2 + kShift;
  const D k = t - kShift;
  U ki;
  recast(t, ki);
  ki -= 0x4338000000000000u;  // the bits of kShift: k in the low bits
  const D r = (a - k * kLn2Hi) - k * kLn2Lo;
  // 1 + r + r^2 q(r), q by Estrin's scheme: a short chain of dependent steps.
  const D r2 = r * r;
  const D r4 = r2 * r2;
  const D r8 = r4 * r4;
  const D q0 = (kC[0] + kC[1] * r) + (kC[2] + kC[3] * r) * r2;
  const D q1 = (kC[4] + kC[5] * r) + (kC[6] + kC[7] * r) * r2;
  const D q2 = (kC[8] + kC[9] * r) + (kC[10] + kC[11] * r) * r2;
  const D p = 1.0 + (r + r2 * ((q0 + q1 * r4) + q2 * r8));
  // Times 2^k in two exact halves, so that 2^1024 is in reach and results
  // below the normal range are rounded once, by the last multiplication.
  S signed_k;
  recast(ki, signed_k);
  U k1;
  recast(signed_k >> 1, k1);
  const U k2 = ki - k1;
  D s1, s2;
  recast((k1 + 1023) << 52, s1);
  recast((k2 + 1023) << 52, s2);
  e = (p * s1) * s2;
}

}  // namespace exp_steps
