// Runs a value-parameterised test once on each kernel set: the portable
// loops, and every instruction set the processor offers (the others skip).
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "kernels/kernel_set.h"

inline auto each_kernel_set() {
  return testing::Values(KernelSet::portable, KernelSet::sse2, KernelSet::avx2, KernelSet::avx512);
}

inline std::string kernel_set_label(KernelSet set) { return kernel_set_name(set); }

// Selects the set of the test's parameter, or skips when the processor
// lacks it; the start-up choice comes back afterwards.
inline void select_kernel_set(KernelSet set) {
  if (!use_kernel_set(set)) GTEST_SKIP() << "no " << kernel_set_name(set) << " on this processor";
}

class OnEachKernelSet : public testing::TestWithParam<KernelSet> {
 protected:
  void SetUp() override { select_kernel_set(GetParam()); }
  void TearDown() override { use_default_kernels(); }
};
