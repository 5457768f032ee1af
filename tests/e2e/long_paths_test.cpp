// The real program started in a deep working directory with a net and a
// table at long paths: nothing is cut, and the net saved from the dialog is
// the net the program holds, byte for byte.
#include <gtest/gtest.h>

#include <string>

#include "platform/pc_keys.h"
#include "support/net_bytes.h"
#include "support/require_tool.h"
#include "support/scripted.h"
#include "support/temp_dir.h"
#include "support/tmux_session.h"

using namespace testing_support;

namespace {
// The session: File > Save Net > BEP, the whole directory typed into the
// Path field, the name into the File field.
void save_keys_scripted(Scripted& s, const std::string& dir, const std::string& name) {
  s.type("sb" + dir);
  s.keys({key::Down});
  s.type(name);
  s.keys({key::Enter});
}
}  // namespace

TEST(LongPathsEndToEnd, DeepWorkingDirectoryLongArgumentsAndASaveFromTheDialog) {
  REQUIRE_TOOL(tmux_available(), "tmux is not installed");
  TempDir d;
  const std::string cwd = d.path() + d.make_deep_dir(d.path().size() + 170);
  const std::string files = d.path() + std::string(120, 'f') + "/" + std::string(100, 'g') + "/";
  d.make_dir(std::string(120, 'f'));
  d.make_dir(files.substr(d.path().size()));
  const std::string net = files + "xor_network_with_a_long_name.net";
  const std::string table = files + "xor_table_with_a_long_name.dbf";
  d.write(net.substr(d.path().size()), file_bytes(std::string(BREVILON_SOURCE_DIR) + "/samples/xor.net"));
  d.write(table.substr(d.path().size()), file_bytes(std::string(BREVILON_SOURCE_DIR) + "/samples/xor.dbf"));
  ASSERT_GT(cwd.size(), 150u);
  ASSERT_GT(net.size(), 200u);
  const std::string name = "saved_from_a_deep_directory.net";

  // What the program holds after this start, saved by the same keys on the
  // scripted screen into another directory.
  TempDir ref;
  {
    Scripted s;
    save_keys_scripted(s, ref.path(), name);
    EXPECT_EQ(s.run_program({net, table}), -1);
  }
  const std::string expected = file_bytes(ref.path() + name);
  ASSERT_EQ(expected.size(), 11994u);

  TmuxSession t(80, 25,
                "cd " + shell_quote(cwd) + " && exec " + brevilon_command(cwd) + " " + shell_quote(net) +
                    " " + shell_quote(table));
  ASSERT_TRUE(t.started());
  ASSERT_TRUE(t.wait_for("Brevilon v1.1")) << t.capture();
  EXPECT_NE(t.row(24).find("BEP Net-XOR_NETWORK~  Dbf-XOR_TABLE_W~"), std::string::npos) << t.capture();

  t.send_text("sb");
  ASSERT_TRUE(t.wait_for(" Path ")) << t.capture();
  // The proposal is the net's whole directory, shown by its end after the mark.
  EXPECT_TRUE(t.wait_for("\u25C4" + files.substr(files.size() - 36))) << t.capture();
  t.send_text(cwd);
  t.send_keys({"Down"});
  t.send_text(name);
  t.send_keys({"Enter"});
  ASSERT_TRUE(t.wait_for("BEP Net-SAVED_FROM_~")) << t.capture();
  EXPECT_TRUE(file_bytes(cwd + name) == expected);

  t.send_keys({"M-x"});
  EXPECT_EQ(t.wait_exit(), 0) << t.capture();
}
