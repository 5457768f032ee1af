// The arithmetic kernels of both engines, and which instruction set runs them.
//
// The contract every kernel here keeps: its results are the bits of the plain
// loop written beside it, on every processor and for every float (zeros of
// both signs, subnormals, infinities, NaNs). A kernel given a set of lanes
// gives those bits on the lanes of the set; what it leaves in the others is
// unspecified unless it says so, and it never writes a weight outside the
// set. Each running sum keeps its own order of additions and is rounded to
// float32 after every one, each term evaluated in double; vectors only let
// the sums of several PEs (or several weights) advance side by side. A
// product of two floats is exact in double, so a fused multiply-add rounds
// only the sum and stands for a multiplication followed by an addition.
// Masked lanes are blended back, never added to zero (-0.0f + 0.0f is
// +0.0f). The build must not contract multiply-adds elsewhere
// (-ffp-contract=off).
//
// The processor is probed once; the widest set it runs is the default (the
// 128-bit set on the first Zen cores, where it is the faster), and
// the portable set (the plain loops themselves) can be forced, for tests and
// benchmarks, by use_kernel_set or by BREVILON_PORTABLE_KERNELS=1 in the
// environment when the program starts.
#pragma once

// The rows of a BEP layer and the lines of a Kohonen vector.
constexpr int kKernelRows = 22;

enum class KernelSet : int {
  portable = 0,  // the plain loops
  sse2 = 1,      // the baseline of every x86-64 processor
  avx2 = 2,      // AVX2 with FMA
  avx512 = 3,    // AVX-512 F and VL: 512-bit vectors, 32 registers
};

constexpr int kKernelSets = 4;

// Whether this processor runs set.
bool kernel_set_available(KernelSet set);
// The set in use.
KernelSet kernel_set();
// Selects set when the processor runs it; returns whether it did.
bool use_kernel_set(KernelSet set);
// Back to the set chosen at start-up.
void use_default_kernels();
// The name of a set, for test and benchmark labels.
const char* kernel_set_name(KernelSet set);
