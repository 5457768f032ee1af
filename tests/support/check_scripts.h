// Test support: the build's own checks (cmake/check_*.cmake) run on scratch
// trees, against floors of the test's own.
#pragma once

#include <string>
#include <vector>

#include "support/run_tool.h"
#include "support/temp_dir.h"

namespace testing_support {

// Floors for scratch trees: base and kernels at the bottom, mid on both,
// side on base, top on mid and side; the engine file mid/engine stands on
// kernels alone.
extern const char* const kScratchFloors;

// Copies the checkout's cmake/<script> into dir's cmake/, beside floors as
// floors.cmake, and runs it with `cmake <definitions> -P`.
ToolRun run_check_script(const TempDir& dir, const std::string& script, const std::string& floors,
                         const std::vector<std::string>& definitions);

}  // namespace testing_support
