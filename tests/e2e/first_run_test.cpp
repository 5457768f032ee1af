// A new user's first steps, run as the README gives them: `make run`, the
// walkthrough ending in File > Save Net > BEP, and `make install`. The
// checkout must be as it was afterwards.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "support/require_tool.h"
#include "support/run_tool.h"
#include "support/temp_dir.h"
#include "support/tmux_session.h"

using namespace testing_support;

namespace {

// The build as make on the checkout names it: relative where it lies in the
// checkout, since make cannot take a target whose name holds blanks, which
// the path to a checkout may.
std::string build_for_make() {
  const std::filesystem::path rel =
      std::filesystem::path(BREVILON_BINARY_DIR).lexically_relative(BREVILON_SOURCE_DIR);
  return rel.empty() || *rel.begin() == ".." ? std::string(BREVILON_BINARY_DIR) : rel.string();
}

// make on the checkout with this build; a make that runs the tests passes
// its job server down, which a make started here must not try to use.
std::string make_command(const std::string& goals) {
  return "cd " + shell_quote(BREVILON_SOURCE_DIR) + " && env -u MAKEFLAGS -u MFLAGS -u MAKELEVEL make -s " +
         goals + " JOBS=2 BUILD=" + shell_quote(build_for_make());
}

bool in_git_checkout() {
  return std::system(("git -C " + shell_quote(BREVILON_SOURCE_DIR) + " rev-parse >/dev/null 2>&1").c_str()) ==
         0;
}

std::string git_status() {
  return shell_output("git -C " + shell_quote(BREVILON_SOURCE_DIR) +
                      " status --porcelain --untracked-files=all");
}

// The options ("--scale") and commands ("batch") of a usage text: the
// words after "usage: NAME" or "NAME" at the start of its lines.
std::vector<std::string> usage_words(const std::string& usage, const std::string& name) {
  std::vector<std::string> words;
  const std::regex option("--[a-z][a-z-]*");
  for (std::sregex_iterator i(usage.begin(), usage.end(), option), end; i != end; ++i)
    words.push_back(i->str());
  std::regex command("(^|\n)(usage: |       )" + name + " +([a-z]+)");
  for (std::sregex_iterator i(usage.begin(), usage.end(), command), end; i != end; ++i)
    words.push_back((*i)[3].str());
  return words;
}

}  // namespace

TEST(FirstRunE2E, TheReadmeWalkthroughSavesIntoTheCopiesAndLeavesTheCheckoutAlone) {
  REQUIRE_TOOL(tmux_available(), "tmux is not installed");
  if (!in_git_checkout()) GTEST_SKIP() << "the sources are not a git checkout";
  const std::string before = git_status();
  TempDir run;  // the copies' folder, as build/run would be
  TmuxSession t(80, 25,
                make_command("run RUN_DIR=" + shell_quote(run.path()) +
                             " RUN_WITH=" + shell_quote(confine_command(run.path()))));
  ASSERT_TRUE(t.wait_for("BEP Net-XOR.NET", 120000)) << t.capture();

  // 1. → and B: Do BEP, record 1.
  t.send_keys({"Right"});
  ASSERT_TRUE(t.wait_for("Do BEP")) << t.capture();
  t.send_text("b");
  ASSERT_TRUE(t.wait_for("Back Error Propagation")) << t.capture();
  ASSERT_TRUE(t.wait_for("Rec-1")) << t.capture();
  // 2. F2, then Ctrl-→ to the next record.
  t.send_keys({"F2"});
  t.send_keys({"C-Right"});
  ASSERT_TRUE(t.wait_for("Rec-2")) << t.capture();
  // 3. F9: Dbase Batch.
  t.send_keys({"F9"});
  ASSERT_TRUE(t.wait_for("Dbase Batch Done...", 60000)) << t.capture();
  // 4. F2 again, Esc back to the menu, File > Save Net > BEP over the copy.
  t.send_keys({"F2"});
  t.wait_steady();
  for (int i = 0; i < 3 && t.capture().find("Do BEP") == std::string::npos; ++i) {
    t.send_keys({"Escape"});
    t.wait_steady();
  }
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

  // The trained net went to the copy; the sample and the checkout are as before.
  const std::string sample = file_contents(std::string(BREVILON_SOURCE_DIR) + "/samples/xor.net");
  const std::string copy = file_contents(run.path() + "xor.net");
  ASSERT_FALSE(copy.empty());
  EXPECT_NE(copy, sample);
  EXPECT_EQ(file_contents(run.path() + "xor.dbf"),
            file_contents(std::string(BREVILON_SOURCE_DIR) + "/samples/xor.dbf"));
  EXPECT_EQ(git_status(), before);
}

TEST(FirstRunE2E, MakeInstallPlacesEveryFileAndEachManualPageRenders) {
  TempDir stage;
  const std::string out = shell_output(
      make_command("install PREFIX=/usr/local DESTDIR=" + shell_quote(stage.path())) +
      " >/dev/null 2>&1; echo status=$?");
  ASSERT_EQ(out, "status=0\n");
  const std::string root = stage.path() + "usr/local/";
  for (const char* program : {"brevilon", "brevilon-train", "brevilon-dbf"}) {
    const std::filesystem::path bin = root + "bin/" + program;
    EXPECT_TRUE(std::filesystem::is_regular_file(bin)) << bin;
    EXPECT_NE(std::filesystem::status(bin).permissions() & std::filesystem::perms::owner_exec,
              std::filesystem::perms::none)
        << bin;
    ToolRun version = run_tool(bin, {"--version"});
    EXPECT_EQ(version.out, std::string(program) + " 1.1\n");
  }
  for (const char* sample : {"xor.net", "xor.dbf", "iris.net", "iris.dbf", "letters.net", "letters.dbf"}) {
    const std::string installed = root + "share/brevilon/samples/" + sample;
    EXPECT_EQ(file_contents(installed),
              file_contents(std::string(BREVILON_SOURCE_DIR) + "/samples/" + sample))
        << installed;
    EXPECT_FALSE(file_contents(installed).empty()) << installed;
  }
  EXPECT_EQ(file_contents(root + "share/doc/brevilon/GUIDE.md"),
            file_contents(std::string(BREVILON_SOURCE_DIR) + "/docs/GUIDE.md"));
  EXPECT_EQ(file_contents(root + "share/doc/brevilon/NET_JSON.md"),
            file_contents(std::string(BREVILON_SOURCE_DIR) + "/docs/NET_JSON.md"));
  const bool have_man = std::system("man --version >/dev/null 2>&1") == 0;
  REQUIRE_TOOL(have_man, "man (man-db) is not installed");
  for (const char* page : {"brevilon", "brevilon-train", "brevilon-dbf"}) {
    const std::string path = root + "share/man/man1/" + page + ".1";
    ASSERT_TRUE(std::filesystem::is_regular_file(path)) << path;
    // Rendered without a warning from groff, and naming its program.
    const std::string rendered = shell_output("LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l " +
                                              shell_quote(path) + " 2>&1");
    EXPECT_NE(rendered.find("NAME"), std::string::npos) << rendered;
    EXPECT_NE(rendered.find(std::string(page) + " -"), std::string::npos) << rendered;
    EXPECT_EQ(rendered.find("warning"), std::string::npos) << rendered;
    // Every option and command of the program's usage is described.
    std::string plain = shell_output("LC_ALL=C MANWIDTH=250 man -l " + shell_quote(path) + " 2>/dev/null");
    for (const std::string& word : usage_words(run_tool(built_tool(page), {"--help"}).out, page))
      EXPECT_TRUE(std::regex_search(plain, std::regex("(^|[^a-z-])" + word + "([^a-z-]|$)")))
          << page << ".1 lacks " << word;
  }
}

// What the installed pages and the samples' README name is where the files
// are, for the prefix of the installation; `make uninstall` removes exactly
// what `make install` wrote, and nothing beside it.
TEST(FirstRunE2E, InstalledPagesNameTheirPrefixAndUninstallRemovesExactlyWhatWasInstalled) {
  TempDir stage;
  stage.make_dir("usr");
  stage.make_dir("usr/bin");
  stage.write("usr/bin/another-program", "not ours");
  const std::string install = make_command("install PREFIX=/usr DESTDIR=" + shell_quote(stage.path()));
  ASSERT_EQ(shell_output(install + " >/dev/null 2>&1; echo status=$?"), "status=0\n");
  const std::string root = stage.path() + "usr/";
  EXPECT_NE(file_contents(root + "share/man/man1/brevilon.1").find("\n.I /usr/share/brevilon/samples/\n"),
            std::string::npos);
  EXPECT_NE(file_contents(root + "share/man/man1/brevilon-train.1")
                .find("\n.I /usr/share/doc/brevilon/NET_JSON.md\n"),
            std::string::npos);
  const std::string readme = file_contents(root + "share/brevilon/samples/README.md");
  EXPECT_NE(readme.find("cp /usr/share/brevilon/samples/* . && brevilon xor.net xor.dbf"), std::string::npos)
      << readme;
  EXPECT_EQ(readme.find("regenerate"), std::string::npos) << readme;
  EXPECT_NE(readme.find("## letters.csv, letters.dbf"), std::string::npos) << readme;
  for (const std::string& installed :
       {root + "share/man/man1/brevilon.1", root + "share/brevilon/samples/README.md"})
    EXPECT_EQ(file_contents(installed).find("/usr/local"), std::string::npos) << installed;

  std::vector<std::string> before;
  for (const auto& e : std::filesystem::recursive_directory_iterator(stage.path()))
    if (e.is_regular_file()) before.push_back(e.path().string());
  EXPECT_GT(before.size(), 15u);
  const std::string uninstall = make_command("uninstall PREFIX=/usr DESTDIR=" + shell_quote(stage.path()));
  ASSERT_EQ(shell_output(uninstall + " >/dev/null 2>&1; echo status=$?"), "status=0\n");
  std::vector<std::string> files, ours;
  for (const auto& e : std::filesystem::recursive_directory_iterator(stage.path())) {
    if (e.is_regular_file()) files.push_back(e.path().string());
    if (e.path().filename().string().find("brevilon") != std::string::npos) ours.push_back(e.path().string());
  }
  EXPECT_EQ(files, std::vector<std::string>{root + "bin/another-program"});
  EXPECT_EQ(ours, std::vector<std::string>{});
  // A second time there is nothing left to remove, and it says so.
  EXPECT_EQ(shell_output(uninstall + " >/dev/null 2>&1; echo status=$?"), "status=2\n");
}
