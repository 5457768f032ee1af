/*
 * Checks the run-time choice of kernel set: going to the portable loops and back, refusing a set
 * the processor lacks, and the choice made at start-up. The choice is state shared by the whole
 * process, so the tests that change it end with use_default_kernels(), and the last test reads
 * what is then in force.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "kernels/kernel_set.h"

TEST(KernelSet, PortableLoopsRunEverywhereAndTheStartUpChoiceComesBack) {
  const KernelSet start = kernel_set();
  EXPECT_TRUE(kernel_set_available(KernelSet::portable));
  EXPECT_TRUE(kernel_set_available(start));
  ASSERT_TRUE(use_kernel_set(KernelSet::portable));
  EXPECT_EQ(kernel_set(), KernelSet::portable);
  use_default_kernels();
  EXPECT_EQ(kernel_set(), start);
}

TEST(KernelSet, ASetTheProcessorLacksIsRefusedAndChangesNothing) {
  for (KernelSet set : {KernelSet::sse2, KernelSet::avx2, KernelSet::avx512}) {
    if (kernel_set_available(set)) continue;
    ASSERT_TRUE(use_kernel_set(KernelSet::portable));
    EXPECT_FALSE(use_kernel_set(set));
    EXPECT_EQ(kernel_set(), KernelSet::portable);
  }
  use_default_kernels();
}

TEST(KernelSet, TheWidestSetIsTheDefaultUnlessThePortableLoopsAreAskedFor) {
  const char* forced = std::getenv("BREVILON_PORTABLE_KERNELS");
  if (forced != nullptr && std::string(forced) == "1") {
    EXPECT_EQ(kernel_set(), KernelSet::portable);
    return;
  }
#if defined(__x86_64__)
  __builtin_cpu_init();
  if (__builtin_cpu_is("znver1")) GTEST_SKIP() << "the first Zen cores keep the 128-bit kernels";
#endif
  // Goes by enum number, so it relies on wider sets having higher numbers.
  for (int s = static_cast<int>(kernel_set()) + 1; s < kKernelSets; ++s)
    EXPECT_FALSE(kernel_set_available(static_cast<KernelSet>(s)))
        << kernel_set_name(static_cast<KernelSet>(s));
}
