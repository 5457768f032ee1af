// scripts/build-deps.sh: what the first build and `make test` install on a
// new machine, or name where they cannot, run against a headers folder and
// stand-ins for id and apt-get.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/run_tool.h"
#include "support/temp_dir.h"

using namespace testing_support;

namespace {

struct Machine {
  TempDir dir;
  // root: the user id the stand-in id gives; have: the headers there.
  Machine(bool root, const std::vector<std::string>& have) {
    dir.make_dir("bin");
    dir.write("bin/id", std::string("#!/bin/sh\necho ") + (root ? "0" : "1000") + "\n");
    dir.write("bin/apt-get", "#!/bin/sh\necho \"$@\" >>\"$(dirname \"$0\")/../apt.log\"\n");
    chmod((dir.path() + "bin/id").c_str(), 0755);
    chmod((dir.path() + "bin/apt-get").c_str(), 0755);
    for (const std::string& header : have) {
      std::filesystem::create_directories(std::filesystem::path(dir.path() + "root/" + header).parent_path());
      dir.write("root/" + header, "");
    }
  }
  ToolRun run(const std::string& goal) const {
    const char* path = std::getenv("PATH");
    return run_tool("env", {"PATH=" + dir.path() + "bin:" + (path != nullptr ? path : ""),
                            "BREVILON_DEPS_ROOT=" + dir.path() + "root", "sh",
                            BREVILON_SOURCE_DIR "/scripts/build-deps.sh", goal});
  }
  std::string installed() const { return file_contents(dir.path() + "apt.log"); }
};

const std::string kNcurses = "usr/include/ncurses.h", kJson = "usr/include/nlohmann/json.hpp",
                  kGtest = "usr/include/gtest/gtest.h";

TEST(BuildDeps, WhatIsMissingIsInstalledAsRootAndNamedOtherwise) {
  struct Case {
    const char* what;
    bool root;
    std::vector<std::string> have;
    std::string goal;
    int status;
    std::string installed;  // the last apt-get line, when it ran
    std::string named;      // on standard error, when it did not
  } cases[] = {
      {"all there", true, {kNcurses, kJson, kGtest}, "test", 0, "", ""},
      {"the programs need no GoogleTest", true, {kNcurses, kJson}, "", 0, "", ""},
      {"the tests do", true, {kNcurses, kJson}, "test", 0, "install -y -qq libgtest-dev\n", ""},
      {"everything missing",
       true,
       {},
       "test",
       0,
       "update -qq\ninstall -y -qq libncurses-dev nlohmann-json3-dev libgtest-dev\n",
       ""},
      {"not root",
       false,
       {kNcurses},
       "test",
       1,
       "",
       "The build needs these packages: sudo apt-get install nlohmann-json3-dev libgtest-dev\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Machine m(c.root, c.have);
    const ToolRun r = m.run(c.goal);
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_EQ(r.err, c.named);
    if (c.installed.empty()) {
      EXPECT_EQ(m.installed(), "");
    } else {
      const std::string log = m.installed();
      EXPECT_EQ(log.substr(log.size() - std::min(log.size(), c.installed.size())), c.installed) << log;
    }
  }
}

}  // namespace
