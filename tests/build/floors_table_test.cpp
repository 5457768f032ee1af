// docs/ARCHITECTURE.md's table of the floors says what cmake/floors.cmake
// says: the same floors, bottom up, each allowed the same floors below it.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/run_tool.h"
#include "support/temp_dir.h"

using namespace testing_support;

namespace {

using Floors =
    std::vector<std::pair<std::string, std::vector<std::string>>>;  // bottom up, with what each may include

std::vector<std::string> words(const std::string& text, char separator) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string w; std::getline(in, w, separator);) {
    w.erase(0, w.find_first_not_of(" `"));
    w.erase(w.find_last_not_of(" `/") + 1);
    if (!w.empty()) out.push_back(w);
  }
  return out;
}

std::vector<std::string> sorted(std::vector<std::string> v) {
  std::sort(v.begin(), v.end());
  v.erase(std::unique(v.begin(), v.end()), v.end());
  return v;
}

// What cmake/floors.cmake says, from a script that prints it a floor a line.
Floors floors_of_cmake() {
  TempDir dir;
  dir.write("print.cmake",
            "cmake_minimum_required(VERSION 3.20)\n"
            "include(\"${DIR}/floors.cmake\")\n"
            "include(\"${DIR}/floor_reach.cmake\")\n"
            "foreach(floor IN LISTS BREVILON_FLOORS)\n"
            "  brevilon_floors_reach(reach ${floor})\n"
            "  list(JOIN reach \",\" reach)\n"
            "  message(\"${floor}:${reach}\")\n"
            "endforeach()\n");
  const ToolRun run = run_tool(BREVILON_CMAKE, {"-DDIR=" + std::string(BREVILON_SOURCE_DIR) + "/cmake", "-P",
                                                dir.path() + "print.cmake"});
  EXPECT_EQ(run.status, 0) << run.err;
  Floors floors;
  std::istringstream in(run.err);
  for (std::string line; std::getline(in, line);) {
    const std::size_t colon = line.find(':');
    if (colon != std::string::npos)
      floors.emplace_back(line.substr(0, colon), sorted(words(line.substr(colon + 1), ',')));
  }
  return floors;
}

// What the table says. Its "may include" column names the floors, or says
// "nothing of ours", "everything below" (every floor of the rows above) or
// "<floors> and below" (those and whatever they may include).
Floors floors_of_table(const std::string& doc) {
  Floors floors;
  std::map<std::string, std::vector<std::string>> seen;
  const std::size_t section = doc.find("\n## The floors\n");
  EXPECT_NE(section, std::string::npos);
  std::istringstream in(doc.substr(section + 1, doc.find("\n## ", section + 1) - section));
  for (std::string line; std::getline(in, line);) {
    if (!line.starts_with("| `")) continue;
    const std::vector<std::string> cells = words(line, '|');
    if (cells.size() < 3) continue;
    const std::string floor = cells.front();
    std::string may = cells.back();
    std::vector<std::string> allowed;
    if (may == "nothing of ours") {
    } else if (may == "everything below") {
      for (const auto& [below, _] : floors) allowed.push_back(below);
    } else {
      const bool and_below = may.ends_with(" and below");
      if (and_below) may.erase(may.size() - std::string(" and below").size());
      for (std::string name : words(may, ',')) {
        if (name.starts_with("and ")) name.erase(0, 4);
        allowed.push_back(name);
        if (and_below) allowed.insert(allowed.end(), seen[name].begin(), seen[name].end());
      }
    }
    seen[floor] = sorted(allowed);
    floors.emplace_back(floor, seen[floor]);
  }
  return floors;
}

TEST(FloorsTable, SaysWhatTheBuildEnforces) {
  const Floors cmake = floors_of_cmake();
  ASSERT_FALSE(cmake.empty());
  const Floors table = floors_of_table(
      file_contents(std::string(BREVILON_SOURCE_DIR) + "/docs/ARCHITECTURE.md"));
  EXPECT_EQ(table, cmake);
}

// The reading of the table itself, on a table of its own.
TEST(FloorsTable, ReadsEachWayOfSayingIt) {
  const std::string doc =
      "# A\n\n## The floors\n\n| folder | what | may include |\n|---|---|---|\n"
      "| `low/` | the bottom | nothing of ours |\n"
      "| `kern/` | sums | nothing of ours |\n"
      "| `mid/` | a | low, kern |\n"
      "| `side/` | b | low |\n"
      "| `top/` | c | mid, side and below |\n"
      "| `apps/` | d | everything below |\n"
      "\n## Next\n\n| `stray/` | e | low |\n";
  const Floors expected = {{"low", {}},
                           {"kern", {}},
                           {"mid", {"kern", "low"}},
                           {"side", {"low"}},
                           {"top", {"kern", "low", "mid", "side"}},
                           {"apps", {"kern", "low", "mid", "side", "top"}}};
  EXPECT_EQ(floors_of_table(doc), expected);
}

}  // namespace
