/*
 * Pins the twelve-character display form of file names, the split of a path into directory and
 * name, and a status line that shows the cut form while the stored name stays whole.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/app_state.h"
#include "shell/status_line.h"
#include "support/scripted.h"

using namespace testing_support;

TEST(ShownName, UpperCaseAndAtMostTwelveWithAMarkWhenCut) {
  struct Case {
    std::string name, shown;
  };
  const Case cases[] = {
      {"", ""},
      {"xor.net", "XOR.NET"},
      {"abcdefgh.net", "ABCDEFGH.NET"},   // 12: whole
      {"abcdefghi.net", "ABCDEFGHI.N~"},  // 13: cut
      {std::string(3000, 'q') + ".net", "QQQQQQQQQQQ~"},
  };
  // The failure message takes only 20 characters of the name, as one case is 3004 long.
  for (const Case& c : cases) EXPECT_EQ(shown_name(c.name), c.shown) << c.name.substr(0, 20);
}

TEST(SplitPath, DirectoryUpToTheLastSlashAndTheNameWhole) {
  struct Case {
    std::string path, dir, name;
  };
  // 513 characters in all, so with its 255-character name the whole path reaches 768.
  const std::string deep = "/" + std::string(255, 'd') + "/" + std::string(255, 'e') + "/";
  const Case cases[] = {
      {"xor.net", "", "xor.net"},
      {"/xor.net", "/", "xor.net"},
      {"nets/", "nets/", ""},
      {deep + std::string(255, 'n'), deep, std::string(255, 'n')},
  };
  for (const Case& c : cases) {
    // Both start non-empty, so the cases expecting "" fail if split_path leaves an output
    // untouched.
    std::string dir = "old", name = "old";
    split_path(c.path, dir, name);
    EXPECT_EQ(dir, c.dir);
    EXPECT_EQ(name, c.name);
  }
}

TEST(StatusLine, LongNamesKeepTheLineAtEightyColumns) {
  Scripted s;
  app.paradigm = 1;
  app.net_name = "a_kohonen_map_of_the_letters.net";
  app.dbf_name = "letters.dbf";
  status_line();
  EXPECT_EQ(row_text(24), "  F1-Help  ALT_X-Quick Exit        Kohonen Net-A_KOHONEN_M~  Dbf-LETTERS.DBF    ");
  EXPECT_EQ(app.net_name, "a_kohonen_map_of_the_letters.net");
}
