/*
 * Checks name matching, the extension rule, sorted directory listings and small path and text
 * helpers. The file tests build a temporary directory, list it through a pattern and compare the
 * resulting table; listed wraps that call where the total count is not needed.
 */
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
  FileTable table;
  list_files(pattern, table);
  return table;
}
}  // namespace

// A pattern must use up the entire name: "x*y" fails on "xaya" because an "a" is left after the
// "y". A trailing ".*" also accepts a name without a dot, so "NET?.*" takes "net1", while "*.DBF"
// does need its dot.
TEST(Wildcard, MatchesWholeNamesWithoutRegardToCase) {
  struct Case {
    const char* pattern;
    const char* name;
    bool match;
  };
  const Case cases[] = {
      {"*.*", "xor.net", true},
      {"*.*", "README", true},
      {"*", "a.b.c", true},
      {"*", "README", true},
      {"*.DBF", "iris.dbf", true},
      {"*.dbf", "IRIS.DBF", true},
      {"*.DBF", "iris.dbf.bak", false},
      {"*.DBF", "irisdbf", false},
      {"?.NET", "a.net", true},
      {"?.NET", "ab.net", false},
      {"NET?.*", "net1", true},
      {"x*y", "xay", true},
      {"x*y", "xaya", false},
      {"IRIS.DBF", "iris.dbf", true},
      {"iris", "iris.dbf", false},
      {"*a*b", "aaab", true},
      {"", "a", false},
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
  const Case cases[] = {{"iris", false},       {"iris.dbf", true},   {"", false},       {"iris.", true},
                        {"set.v2/iris", true}, {"data/iris", false}, {".profile", true}};
  for (const auto& c : cases) EXPECT_EQ(has_extension(c.text), c.has) << c.text;
}

TEST(ListFiles, RegularFilesOnlySortedAndWhole) {
  Scripted s;
  TempDir d;
  for (const char* n : {"zeta.dbf", "Alpha.DBF", "beta.net", "a-rather-long-name.dbf", ".hidden.dbf"})
    d.write(n, "x");
  d.make_dir("sub.dbf");
  // Order goes by byte value, not by letter: "A" (0x41) sorts before "a" (0x61), so Alpha.DBF
  // comes ahead of a-rather-long-name.dbf.
  EXPECT_EQ(listed(d.path() + "*.DBF"),
            (std::vector<std::string>{"Alpha.DBF", "a-rather-long-name.dbf", "zeta.dbf"}));
  // Six entries exist, but the directory sub.dbf and the dot file are left out even under "*.*".
  EXPECT_EQ(listed(d.path() + "*.*").size(), 4u);
  EXPECT_TRUE(listed(d.path() + "*.xyz").empty());
  EXPECT_TRUE(listed(d.path() + "nowhere/*.*").empty());
  // A path ending in its slash has an empty name pattern, which matches no file.
  EXPECT_TRUE(listed(d.path()).empty());
  InDir in(d.path());
  EXPECT_EQ(listed("b*"), (std::vector<std::string>{"beta.net"}));
}

// Names are listed whole, however long: one longer than the File field
// is still the name of a file that may be picked. Every match is listed up
// to the limit, the first in sorted order, and the count says how many.
TEST(ListFiles, KeepsTheFirstSortedUpToTheLimitAndNamesOfAnyLength) {
  Scripted s;
  TempDir d;
  // Files are made in descending order so that the listing has to sort them. Adding 1000 keeps the
  // numbers equally wide, so text order is also number order.
  for (int i = 150; i > 0; --i) d.write("f" + std::to_string(1000 + i) + ".dbf", "");
  // The longest name is 251 + 4 = 255 characters, the usual limit for a single file name.
  for (size_t n : {33u, 34u, 251u}) d.write(std::string(n, 'a') + ".dbf", "");
  FileTable all;
  EXPECT_EQ(list_files(d.path() + "*.dbf", all), 153u);
  ASSERT_EQ(all.size(), 153u);
  // The names of 33 and 34 letters first differ where one has "." and the other "a"; "." is the
  // lower byte, so the shorter name leads.
  EXPECT_EQ(all[0], std::string(33, 'a') + ".dbf");
  EXPECT_EQ(all[1], std::string(34, 'a') + ".dbf");
  EXPECT_EQ(all[2], std::string(251, 'a') + ".dbf");
  EXPECT_EQ(all[3], "f1001.dbf");
  EXPECT_EQ(all[152], "f1150.dbf");
  FileTable some;
  // The limit cuts the table but not the returned count. The 99 kept names are the three long ones
  // and f1001 to f1096.
  EXPECT_EQ(list_files(d.path() + "*.dbf", some, 99), 153u);
  ASSERT_EQ(some.size(), 99u);
  EXPECT_EQ(some[98], "f1096.dbf");
}

TEST(ListFiles, TitleSaysWhenTheListHoldsFewerNamesThanMatch) {
  EXPECT_EQ(select_title(12, 12), "[ Select ]");
  EXPECT_EQ(select_title(99, 130), "[ Select 99 of 130 ]");
}

TEST(Utilities, FileExistsAndTheCurrentDirectory) {
  Scripted s;
  TempDir d;
  d.write("net.bep", "x");
  d.make_dir("nets");
  EXPECT_EQ(file_exists((d.path() + "net.bep").c_str()), 1);
  EXPECT_EQ(file_exists((d.path() + "nope").c_str()), 0);
  EXPECT_EQ(file_exists((d.path() + "nets").c_str()), 0);
  {
    InDir in(d.path() + "nets");
    EXPECT_EQ(get_cur_dir(), d.path() + "nets/");
  }
  InDir root("/");
  // The root already ends in a slash, so no second one is added.
  EXPECT_EQ(get_cur_dir(), "/");
}

TEST(Utilities, UpperTextAndSkipBlanks) {
  // Bytes above 0x7F must pass through unchanged. The escape \xE1 stops before the z because z is
  // not a hex digit.
  char text[] = "net-1.bep/\x82\xE1z";
  upper_text(text);
  EXPECT_STREQ(text, "NET-1.BEP/\x82\xE1Z");
  // Text of blanks alone stops at the terminator, not beyond it. In the next case a tab does not
  // count as a blank.
  const char blanks[] = "   ";
  EXPECT_EQ(skip_blanks(blanks), blanks + 3);
  const char tabbed[] = " \tx";
  EXPECT_EQ(skip_blanks(tabbed), tabbed + 1);
}
