// docs/GUIDE.md lists the keys the workspaces act on: every key of their
// key tables is in their key guides (Alt-K) and in the section of the
// guide named after the screen, and the guide names no key the screen
// does not take.
#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>
#include <vector>

#include "bep/bep_key_guide.h"
#include "bep/bep_workspace.h"
#include "kohonen/koh_columns.h"
#include "kohonen/koh_key_guide.h"
#include "kohonen/koh_workspace.h"
#include "support/run_tool.h"
#include "tui/key_guide.h"

using namespace testing_support;

namespace {
// The text of "### title" up to the next heading.
std::string section(const std::string& guide, const std::string& title) {
  const std::size_t at = guide.find("\n### " + title + "\n");
  if (at == std::string::npos) return "";
  const std::size_t end = guide.find("\n#", at + 1);
  return guide.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

std::vector<std::string> names_in(const KeyHelp& entry) {
  std::vector<std::string> names;
  std::string keys = entry.keys;
  for (std::size_t at = 0; at <= keys.size();) {
    std::size_t end = keys.find(' ', at);
    if (end == std::string::npos) end = keys.size();
    if (end > at) names.push_back(keys.substr(at, end - at));
    at = end + 1;
  }
  return names;
}

struct Screen {
  const KeyGuide& guide;
  std::vector<uint16_t> keys;  // what the screen's key tables act on
};
}  // namespace

TEST(GuideKeys, EveryKeyOfTheWorkspacesIsInTheirGuidesAndInTheDocument) {
  const std::string doc = file_contents(std::string(BREVILON_SOURCE_DIR) + "/docs/GUIDE.md");
  ASSERT_FALSE(doc.empty());
  const Screen screens[] = {{bep_workspace_guide(), bep_workspace_keys()},
                            {koh_grid_guide(), koh_grid_keys()},
                            {koh_column_guide(), koh_column_keys()}};
  for (const Screen& s : screens) {
    SCOPED_TRACE(s.guide.screen);
    const std::string text = section(doc, s.guide.screen);
    ASSERT_FALSE(text.empty()) << "no section " << s.guide.screen;
    std::set<std::string> listed;
    for (int i = 0; i < s.guide.count; ++i)
      for (const std::string& name : names_in(s.guide.keys[i])) {
        listed.insert(name);
        if (name != "typing") {
          EXPECT_NE(text.find("`" + name + "`"), std::string::npos) << name;
        }
      }
    for (uint16_t code : s.keys) {
      const std::string name = key_name(code);
      ASSERT_FALSE(name.empty()) << std::hex << code;
      EXPECT_EQ(listed.count(name), 1u) << name;
    }
    // Nor does the document give the screen a key it does not take: every
    // key in its section's tables is in the screen's guide.
    const std::regex row("\n\\| ((`[^`]+` ?)+) \\|"), name("`([^`]+)`");
    int rows = 0;
    for (std::sregex_iterator it(text.begin(), text.end(), row), end; it != end; ++it, ++rows) {
      const std::string keys = (*it)[1];
      for (std::sregex_iterator k(keys.begin(), keys.end(), name); k != end; ++k)
        EXPECT_EQ(listed.count((*k)[1]), 1u) << (*k)[1];
    }
    EXPECT_GE(rows, s.guide.count - 2) << "a row for (nearly) every entry";
  }
}

// Every entry of a guide fits its column in the Alt-K window.
TEST(GuideKeys, GuideEntriesFitTheirColumns) {
  for (const KeyGuide* g : {&bep_workspace_guide(), &koh_grid_guide(), &koh_column_guide()}) {
    EXPECT_LE(g->count, 44) << g->screen;
    for (int i = 0; i < g->count; ++i) {
      EXPECT_LE(std::string(g->keys[i].keys).size(), 10u) << g->keys[i].keys;
      EXPECT_LE(std::string(g->keys[i].what).size(), 27u) << g->keys[i].what;
    }
  }
}
