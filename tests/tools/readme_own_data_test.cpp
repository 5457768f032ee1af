// The README's "Your own data" commands, run as they stand on R's iris as R
// writes it (sorted by species): the net they make classifies the held-out
// flowers as the README says it does.
#include <gtest/gtest.h>

#include <regex>
#include <sstream>

#include "support/run_tool.h"
#include "support/temp_dir.h"

using testing_support::file_contents;
using testing_support::run_tool;
using testing_support::TempDir;
using testing_support::ToolRun;

namespace {

// The commands of the section's first block, continuation lines joined.
std::vector<std::string> section_commands(const std::string& readme, const std::string& heading) {
  std::vector<std::string> commands;
  std::istringstream in(readme.substr(readme.find(heading)));
  std::string line;
  bool in_block = false;
  while (std::getline(in, line)) {
    const bool code = line.rfind("    ", 0) == 0;
    if (!code && in_block) break;
    if (!code) continue;
    in_block = true;
    std::string text = line.substr(4);
    while (!text.empty() && text.back() == '\\' && std::getline(in, line)) {
      text.pop_back();
      text += line.substr(line.find_first_not_of(' ') - 1);
    }
    commands.push_back(text);
  }
  return commands;
}

TEST(ReadmeOwnData, TheCommandsGeneraliseToTheHeldOutFlowers) {
  const std::string readme = file_contents(std::string(BREVILON_SOURCE_DIR) + "/README.md");
  const std::vector<std::string> commands = section_commands(readme, "## Your own data");
  ASSERT_GE(commands.size(), 8u);
  TempDir dir;
  dir.write("iris.csv",
            file_contents(std::string(BREVILON_SOURCE_DIR) + "/tests/fixtures/dbase/csv/iris.csv"));
  std::string tested;
  for (std::string command : commands) {
    ASSERT_EQ(command.rfind("build/", 0), 0u) << command;
    command = "'" + std::string(BREVILON_BINARY_DIR) + "/'" + command.substr(6);
    const ToolRun r = run_tool("bash", {"-c", "cd '" + dir.path() + "' && " + command});
    ASSERT_EQ(r.status, 0) << command << "\n" << r.err;
    if (command.find(" test ") != std::string::npos) tested = r.out;
  }
  std::smatch m;
  ASSERT_TRUE(std::regex_search(tested, m, std::regex("accuracy ([0-9.]+) \\(([0-9]+) of ([0-9]+) records")))
      << tested;
  EXPECT_GE(std::stod(m[1]), 0.93) << tested;
  EXPECT_EQ(m[3], "45") << "the held-out part: 30 % of 150";
  // The README gives the figure the commands give.
  EXPECT_NE(readme.find("accuracy on flowers the net never saw: " + std::string(m[1]) + " (" +
                        std::string(m[2]) + " of " + std::string(m[3]) + ")"),
            std::string::npos)
      << m[0];
}

}  // namespace
