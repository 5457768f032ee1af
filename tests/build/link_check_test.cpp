// The symbol check (cmake/check_links.cmake) on libraries built here: calls
// and data down the floors pass, a hand-declared use of a higher or a side
// floor's symbol fails, naming the member and the symbol.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "support/check_scripts.h"

using namespace testing_support;

namespace {

// The members of the scratch floors' libraries (kScratchFloors); the engine
// file mid/engine is built into the kernels' library, as the engine library
// holds kernels/ and the engine files.
struct Member {
  std::string floor;   // whose library holds it
  std::string source;  // file name; the member is source + ".o"
  std::string text;
};

const std::vector<Member> kMembers = {
    {"base", "low.cpp", "int base_value() { return 1; }\nint base_count = 2;\n"},
    {"kernels", "kern.cpp", "int kern_value() { return 2; }\n"},
    {"kernels", "engine.cpp", "int kern_value();\nint engine_value() { return kern_value() + 1; }\n"},
    {"mid", "m.cpp",
     "#include <cstdio>\nint base_value();\nint engine_value();\nextern int base_count;\n"
     "int mid_value() { std::printf(\"%d\\n\", base_count); return base_value() + engine_value(); }\n"},
    {"side", "s.cpp", "int base_value();\nint side_value() { return base_value(); }\n"},
    {"top", "t.cpp",
     "int mid_value();\nint side_value();\nint top_count = 3;\nint top_value() { return mid_value() + side_value(); }\n"},
};

// Builds every library, the member source given with extra appended, then
// runs the check on them.
ToolRun check(const TempDir& dir, const std::string& source = "", const std::string& extra = "") {
  std::map<std::string, std::vector<std::string>> objects;
  for (const Member& m : kMembers) {
    dir.write(m.source, m.text + (m.source == source ? extra : ""));
    const std::string object = dir.path() + m.source + ".o";
    const ToolRun cc = run_tool(BREVILON_CXX, {"-std=c++20", "-c", dir.path() + m.source, "-o", object});
    EXPECT_EQ(cc.status, 0) << m.source << ": " << cc.err;
    objects[m.floor].push_back(object);
  }
  std::vector<std::string> definitions = {std::string("-DNM=") + BREVILON_NM};
  for (const auto& [floor, members] : objects) {
    std::vector<std::string> ar = {"qc", dir.path() + "lib" + floor + ".a"};
    ar.insert(ar.end(), members.begin(), members.end());
    const ToolRun archive = run_tool(BREVILON_AR, ar);
    EXPECT_EQ(archive.status, 0) << floor << ": " << archive.err;
    definitions.push_back("-DLIB_" + floor + "=" + dir.path() + "lib" + floor + ".a");
  }
  return run_check_script(dir, "check_links.cmake", kScratchFloors, definitions);
}

TEST(LinkCheck, UsesDownTheFloorsPass) {
  TempDir dir;
  const ToolRun run = check(dir);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
}

struct UpwardUse {
  const char* what;
  std::string source;  // the member that uses it
  std::string extra;
  std::string complaint;  // what the check says of it
};

TEST(LinkCheck, UseOfAHigherOrSideFloorFailsNamingMemberAndSymbol) {
  const std::vector<UpwardUse> cases = {
      {"a hand-declared call up", "low.cpp", "int top_value();\nint up() { return top_value(); }\n",
       "libbase.a(low.cpp.o) in base/ uses top_value(), defined only in top/"},
      {"data of a higher floor", "low.cpp", "extern int top_count;\nint up() { return top_count; }\n",
       "libbase.a(low.cpp.o) in base/ uses top_count, defined only in top/"},
      {"a weak reference up", "low.cpp",
       "__attribute__((weak)) int top_value();\nint up() { return top_value ? top_value() : 0; }\n",
       "libbase.a(low.cpp.o) in base/ uses top_value(), defined only in top/"},
      {"a call to the side", "s.cpp", "int mid_value();\nint across() { return mid_value(); }\n",
       "libside.a(s.cpp.o) in side/ uses mid_value(), defined only in mid/"},
      {"an engine file calling its folder's other code", "engine.cpp",
       "int mid_value();\nint out() { return mid_value(); }\n",
       "libkernels.a(engine.cpp.o) in the engine files of mid/ uses mid_value(), defined only in mid/"},
      {"an engine file calling below its folder but off the engine", "engine.cpp",
       "int base_value();\nint out() { return base_value(); }\n",
       "libkernels.a(engine.cpp.o) in the engine files of mid/ uses base_value(), defined only in base/"},
      {"the kernels calling an engine file", "kern.cpp",
       "int engine_value();\nint out() { return engine_value(); }\n",
       "libkernels.a(kern.cpp.o) in kernels/ uses engine_value(), defined only in the engine files of mid/"},
  };
  for (const UpwardUse& c : cases) {
    TempDir dir;
    const ToolRun run = check(dir, c.source, c.extra);
    EXPECT_NE(run.status, 0) << c.what;
    EXPECT_NE(run.err.find("\n    " + c.complaint + "\n"), std::string::npos) << c.what << ":\n" << run.err;
  }
}

}  // namespace
