// Tests that need an outside tool: skipped on a developer's machine without
// it, failed under CI (BREVILON_REQUIRE_TOOLS set), which installs every one.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>

namespace testing_support {
inline bool tools_required() {
  const char* v = std::getenv("BREVILON_REQUIRE_TOOLS");
  return v != nullptr && *v != '\0' && *v != '0';
}
}  // namespace testing_support

// Use inside a test body: skips (or fails under CI) with why when available is false.
#define REQUIRE_TOOL(available, why)                          \
  do {                                                        \
    if (!(available)) {                                       \
      if (::testing_support::tools_required()) FAIL() << why; \
      GTEST_SKIP() << why;                                    \
    }                                                         \
  } while (0)
