#include "kernels/kernel_set.h"

#include <cstdlib>
#include <cstring>

namespace {

bool runs(KernelSet set) {
  switch (set) {
    case KernelSet::portable: return true;
#if defined(__x86_64__)
    case KernelSet::sse2: return true;
    case KernelSet::avx2:
      __builtin_cpu_init();
      return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
    case KernelSet::avx512:
      __builtin_cpu_init();
      return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma") &&
             __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512vl");
#endif
    default: return false;
  }
}

// The one probe: the widest set this processor runs, unless the environment
// asks for the plain loops. The first Zen cores split every 256-bit
// operation in two, and there the 128-bit kernels measure faster.
KernelSet probe() {
  const char* forced = std::getenv("BREVILON_PORTABLE_KERNELS");
  if (forced != nullptr && std::strcmp(forced, "1") == 0) return KernelSet::portable;
#if defined(__x86_64__)
  __builtin_cpu_init();
  if (__builtin_cpu_is("znver1")) return KernelSet::sse2;
#endif
  for (int s = kKernelSets - 1; s > 0; --s)
    if (runs(static_cast<KernelSet>(s))) return static_cast<KernelSet>(s);
  return KernelSet::portable;
}

const KernelSet start_set = probe();
KernelSet current = start_set;

}  // namespace

bool kernel_set_available(KernelSet set) { return runs(set); }

KernelSet kernel_set() { return current; }

bool use_kernel_set(KernelSet set) {
  if (!runs(set)) return false;
  current = set;
  return true;
}

void use_default_kernels() { current = start_set; }

const char* kernel_set_name(KernelSet set) {
  switch (set) {
    case KernelSet::portable: return "Portable";
    case KernelSet::sse2: return "Sse2";
    case KernelSet::avx2: return "Avx2";
    case KernelSet::avx512: return "Avx512";
  }
  return "Unknown";
}
