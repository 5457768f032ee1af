/*
 * Checks writing to disk: the two net writers, which put a whole encoded net under a directory and
 * name, and replace_file, which swaps in new content. Each test works in its own TempDir and looks
 * at the result on disk.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>

#include "bep/bep_session.h"
#include "core/replace_file.h"
#include "netfiles/net_encode.h"
#include "netfiles/net_writers.h"
#include "support/net_bytes.h"
#include "support/scripted.h"
#include "support/temp_dir.h"

using namespace testing_support;
namespace fs = std::filesystem;

TEST(NetFileWrite, WritersWriteTheWholeNetUnderDirPlusName) {
  Scripted s;
  TempDir dir;
  // The directory and name are joined as they are, so the directory has to end in "/".
  EXPECT_EQ(write_bep_file(dir.path().c_str(), "b.net"), 1);
  EXPECT_TRUE(file_bytes(dir.path() + "b.net") == bep_file_bytes(bep_net));
  EXPECT_EQ(write_koh_file(dir.path().c_str(), "k.net"), 1);
  EXPECT_EQ(file_bytes(dir.path() + "k.net").size(), 2650u);
}

TEST(NetFileWrite, ReplacedFileKeepsItsPermissions) {
  TempDir dir;
  dir.write("a.net", "old");
  // Owner-only access, so a replacement made with common default permissions would differ.
  fs::permissions(dir.path() + "a.net", fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(replace_file(dir.path() + "a.net", "new"), 1);
  EXPECT_EQ(file_bytes(dir.path() + "a.net"), "new");
  EXPECT_EQ(fs::status(dir.path() + "a.net").permissions(), fs::perms::owner_read | fs::perms::owner_write);
}

// A directory cannot be replaced by a file: the rename fails, and the new
// file is taken away again.
TEST(NetFileWrite, FailedRenameLeavesNothingBehind) {
  TempDir dir;
  dir.make_dir("sub");
  EXPECT_EQ(replace_file(dir.path() + "sub", "new"), 0);
  EXPECT_TRUE(fs::is_directory(dir.path() + "sub"));
  // Counts every entry, so a leftover new file beside "sub" would make it 2.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}
