// The views in the real program on a terminal: iris trained with F9 under
// --figures, and Alt-A's accuracy that of brevilon-train test on the net
// saved afterwards.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "support/require_tool.h"
#include "support/run_tool.h"
#include "support/temp_dir.h"
#include "support/tmux_session.h"

using namespace testing_support;

namespace {
std::string found(const std::string& text, const char* pattern) {
  std::smatch m;
  EXPECT_TRUE(std::regex_search(text, m, std::regex(pattern))) << pattern << "\n" << text;
  return m.size() > 1 ? m[1].str() : "";
}
}  // namespace

TEST(ViewsE2E, IrisTrainedUnderFiguresTestsAsTheTrainerTestsItsSavedNet) {
  REQUIRE_TOOL(tmux_available(), "tmux is not installed");
  TempDir dir;
  for (const char* name : {"iris.net", "iris.dbf"})
    dir.write(name, file_contents(std::string(BREVILON_SOURCE_DIR) + "/samples/" + name));
  TmuxSession t(80, 25,
                "cd " + shell_quote(dir.path()) + " && exec " + brevilon_command(dir.path()) +
                    " --figures iris.net iris.dbf");
  ASSERT_TRUE(t.started());
  ASSERT_TRUE(t.wait_for("BEP Net-IRIS.NET")) << t.capture();
  t.send_keys({"Right"});
  ASSERT_TRUE(t.wait_for("Do BEP")) << t.capture();
  t.send_text("b");
  ASSERT_TRUE(t.wait_for("Back Error Propagation")) << t.capture();

  t.send_keys({"F9"});
  ASSERT_TRUE(t.wait_for("Dbase Batch Done...", 60000)) << t.capture();
  t.wait_steady();
  // The figures beside the counter: the last pass and its error.
  EXPECT_NE(t.row(24).find("Pass 100  Err "), std::string::npos) << t.row(24);

  // Alt-A closes the response window, then tests the table.
  t.send_keys({"M-a"});
  ASSERT_TRUE(t.wait_for("[ Test ]")) << t.capture();
  const std::string view = t.wait_steady();
  const std::string accuracy = found(view, "Accuracy +([0-9.]+)");
  const std::string right = found(view, "\\(([0-9]+) of 150 records");
  t.send_text("x");
  ASSERT_TRUE(t.wait_gone("[ Test ]")) << t.capture();

  // Esc back to the menu, File > Save Net > BEP over iris.net.
  t.send_keys({"Escape"});
  ASSERT_TRUE(t.wait_for("Do BEP")) << t.capture();
  t.send_keys({"Left"});
  ASSERT_TRUE(t.wait_for("Load Net")) << t.capture();
  t.send_text("s");
  t.wait_steady();
  t.send_text("b");
  ASSERT_TRUE(t.wait_for(" File ")) << t.capture();
  t.send_keys({"Enter"});
  ASSERT_TRUE(t.wait_for("File Exists.  Overwrite? (y/n)")) << t.capture();
  t.send_text("y");
  ASSERT_TRUE(t.wait_gone("Overwrit")) << t.capture();
  t.send_keys({"M-x"});
  EXPECT_EQ(t.wait_exit(), 0) << t.capture();

  const ToolRun r = run_tool(built_tool("brevilon-train"),
                             {"test", dir.path() + "iris.net", dir.path() + "iris.dbf"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("accuracy " + accuracy + " (" + right + " of 150 records"), std::string::npos)
      << accuracy << " " << right << "\n"
      << r.out;
}
