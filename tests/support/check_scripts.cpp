/*
 * Runs the checkout's CMake scripts inside a scratch tree, with a set of floors chosen by the
 * test. The scripts are copied into the tree first, and cmake then runs the named copy through
 * run_tool.
 */
#include "support/check_scripts.h"

#include <filesystem>

namespace testing_support {

const char* const kScratchFloors =
    "set(BREVILON_FLOORS base kernels mid side top)\n"
    "set(BREVILON_BELOW_base \"\")\n"
    "set(BREVILON_BELOW_kernels \"\")\n"
    "set(BREVILON_BELOW_mid base kernels)\n"
    "set(BREVILON_BELOW_side base)\n"
    "set(BREVILON_BELOW_top mid side)\n"
    "set(BREVILON_ENGINE_FILES mid/engine)\n"
    "set(BREVILON_ENGINE_BELOW kernels)\n";

ToolRun run_check_script(const TempDir& dir, const std::string& script, const std::string& floors,
                         const std::vector<std::string>& definitions) {
  // The checkout's scripts, with these floors instead of its own.
  dir.make_dir("cmake");
  for (const auto& entry : std::filesystem::directory_iterator(std::string(BREVILON_SOURCE_DIR) + "/cmake")) {
    const std::string name = entry.path().filename().string();
    // Leaving this one out keeps the name free for the test's floors, written after the loop.
    if (name != "floors.cmake") dir.write("cmake/" + name, file_contents(entry.path().string()));
  }
  dir.write("cmake/floors.cmake", floors);
  // cmake takes definitions for a script only when they stand before -P, so the order of the
  // arguments matters.
  std::vector<std::string> args = definitions;
  args.push_back("-P");
  args.push_back(dir.path() + "cmake/" + script);
  return run_tool(BREVILON_CMAKE, args);
}

}  // namespace testing_support
