#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/scripted.h"
#include "support/temp_dir.h"
#include "tui/utilities.h"
#include "tui/wildcard.h"

using namespace testing_support;

namespace {
std::vector<std::string> listed(const std::string& pattern) {
  static FileTable table;
  list_files(pattern.c_str(), table);
  std::vector<std::string> names;
  for (int i = 0; i < kListEntries && table[i][0] != '\0'; ++i) names.emplace_back(table[i].data());
  return names;
}
}  // namespace

TEST(Wildcard, MatchesWholeNamesWithoutRegardToCase) {
  struct Case {
    const char* pattern;
    const char* name;
    bool match;
  };
  const Case cases[] = {
      {"*.*", "xor.net", true},    {"*.*", "README", true},     {"*", "a.b.c", true},
      {"*", "README", true},       {"*.DBF", "iris.dbf", true}, {"*.dbf", "IRIS.DBF", true},
      {"*.DBF", "iris.dbf.bak", false}, {"*.DBF", "irisdbf", false}, {"?.NET", "a.net", true},
      {"?.NET", "ab.net", false},  {"NET?.*", "net1", true},    {"x*y", "xay", true},
      {"x*y", "xaya", false},      {"IRIS.DBF", "iris.dbf", true}, {"iris", "iris.dbf", false},
      {"*a*b", "aaab", true},      {"", "a", false},
  };
  for (const auto& c : cases) EXPECT_EQ(wild_match(c.pattern, c.name), c.match) << c.pattern << " " << c.name;
}

// The rule the table loader, Load DBF, brevilon-train and the ".*" pattern
// share: any dot counts, also one in a directory's name.
TEST(HasExtension, AnyDotCounts) {
  struct Case {
    const char* text;
    bool has;
  };
  const Case cases[] = {{"iris", false}, {"iris.dbf", true}, {"", false}, {"iris.", true},
                        {"set.v2/iris", true}, {"data/iris", false}, {".profile", true}};
  for (const auto& c : cases) EXPECT_EQ(has_extension(c.text), c.has) << c.text;
}

TEST(ListFiles, RegularFilesOnlySortedAndWhole) {
  Scripted s;
  TempDir d;
  for (const char* n : {"zeta.dbf", "Alpha.DBF", "beta.net", "a-rather-long-name.dbf", ".hidden.dbf"})
    d.write(n, "x");
  d.make_dir("sub.dbf");
  EXPECT_EQ(listed(d.path() + "*.DBF"),
            (std::vector<std::string>{"Alpha.DBF", "a-rather-long-name.dbf", "zeta.dbf"}));
  EXPECT_EQ(listed(d.path() + "*.*").size(), 4u);
  EXPECT_TRUE(listed(d.path() + "*.xyz").empty());
  EXPECT_TRUE(listed(d.path() + "nowhere/*.*").empty());
  EXPECT_TRUE(listed(d.path()).empty());
  InDir in(d.path());
  EXPECT_EQ(listed("b*"), (std::vector<std::string>{"beta.net"}));
}

TEST(ListFiles, KeepsTheFirst99SortedAndLeavesOutNamesTooLongToShow) {
  Scripted s;
  TempDir d;
  for (int i = 150; i > 0; --i) d.write("f" + std::to_string(1000 + i) + ".dbf", "");
  d.write(std::string(kListNameLen - 4, 'a') + ".dbf", "");
  d.write(std::string(kListNameLen - 3, 'a') + ".dbf", "");
  auto names = listed(d.path() + "*.dbf");
  ASSERT_EQ(names.size(), 99u);
  EXPECT_EQ(names[0], std::string(kListNameLen - 4, 'a') + ".dbf");
  EXPECT_EQ(names[1], "f1001.dbf");
  EXPECT_EQ(names[98], "f1098.dbf");
}

TEST(Utilities, FileExistsAndTheCurrentDirectory) {
  Scripted s;
  TempDir d;
  d.write("net.bep", "x");
  d.make_dir("nets");
  EXPECT_EQ(file_exists((d.path() + "net.bep").c_str()), 1);
  EXPECT_EQ(file_exists((d.path() + "nope").c_str()), 0);
  EXPECT_EQ(file_exists((d.path() + "nets").c_str()), 0);
  char dir[80];
  {
    InDir in(d.path() + "nets");
    get_cur_dir(dir);
    EXPECT_EQ(std::string(dir), d.path() + "nets/");
  }
  InDir root("/");
  get_cur_dir(dir);
  EXPECT_STREQ(dir, "/");
}

TEST(Utilities, UpperTextAndSkipBlanks) {
  char text[] = "net-1.bep/\x82\xE1z";
  upper_text(text);
  EXPECT_STREQ(text, "NET-1.BEP/\x82\xE1Z");
  const char blanks[] = "   ";
  EXPECT_EQ(skip_blanks(blanks), blanks + 3);
  const char tabbed[] = " \tx";
  EXPECT_EQ(skip_blanks(tabbed), tabbed + 1);
}
