#include "bep/bep_lanes.h"

#include <cstring>

namespace {
typedef float F4 __attribute__((vector_size(16)));
typedef double D4 __attribute__((vector_size(32)));
typedef int32_t I4 __attribute__((vector_size(16)));

constexpr int kGroups = kLaneRows / 4;
// Weights of one PE that fill whole groups; the rest go one by one.
constexpr int kWholeRows = kBepRows / 4 * 4;

inline F4 load4(const float* p) {
  F4 v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

inline void store4(float* p, F4 v) { std::memcpy(p, &v, sizeof v); }

inline I4 load_mask(const int32_t* p) {
  I4 v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
}  // namespace

void lane_sums(const LaneRow* cols, const float* coef, const int8_t* order, int count,
               LaneRow& sums) {
  F4 acc[kGroups];
  for (int g = 0; g < kGroups; ++g) acc[g] = load4(sums.data() + 4 * g);
  for (int t = 0; t < count; ++t) {
    int k = order[t];
    double x = coef[k];
    const float* col = cols[k].data();
    for (int g = 0; g < kGroups; ++g) {
      D4 w = __builtin_convertvector(load4(col + 4 * g), D4);
      D4 s = __builtin_convertvector(acc[g], D4) + w * x;
      acc[g] = __builtin_convertvector(s, F4);
    }
  }
  for (int g = 0; g < kGroups; ++g) store4(sums.data() + 4 * g, acc[g]);
}

void lane_update(std::array<float, kBepRows>& w, double c, const LaneRow& x,
                 const std::array<int32_t, kLaneRows>& keep) {
  for (int j = 0; j < kWholeRows; j += 4) {
    F4 old = load4(w.data() + j);
    D4 xd = __builtin_convertvector(load4(x.data() + j), D4);
    F4 d = __builtin_convertvector(xd * c, F4);
    // A float sum rounds as the double sum rounded to float would.
    F4 changed = old + d;
    store4(w.data() + j, load_mask(keep.data() + j) ? old : changed);
  }
  for (int j = kWholeRows; j < kBepRows; ++j)
    if (!keep[j]) w[j] = w[j] + static_cast<float>(c * x[j]);
}
