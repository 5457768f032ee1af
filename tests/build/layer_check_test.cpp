// The include check (cmake/check_layers.cmake) on scratch trees: a tree of
// downward includes passes, and each way round the floors fails it, naming
// the file.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/check_scripts.h"

using namespace testing_support;

namespace {

// One file of a scratch tree. The clean tree and the files a Bypass plants are both lists of
// these, so write_tree can lay one over the other in the same folder.
struct File {
  std::string path;  // under src/
  std::string text;
};

// Every allowed form: a floor's own folder and the floors below, an engine
// file on kernels and its own header, system headers, a subfolder, the
// entry beside the floors, includes that are only text, CRLF lines.
const std::vector<File> kCleanTree = {
    {"base/low.h", "#pragma once\n#include <vector>\n#include <sys/stat.h>\n"},
    {"base/low.cpp",
     "#include \"base/low.h\"\n\n#include <cstdio>  // [the buffer]; a semicolon\n"
     "const char* kText = \"#include \\\"top/high.h\\\"\";\n"},
    {"kernels/kern.h", "#pragma once\n"},
    {"mid/engine.h", "#pragma once\n#include \"kernels/kern.h\"\n"},
    {"mid/engine.cpp", "#include \"mid/engine.h\"\n#include \"kernels/kern.h\"\n"},
    {"mid/m.h", "#pragma once\n#  include \"mid/engine.h\"\n#include\"base/low.h\"  // the record\n"},
    {"mid/m.cpp", "#include \"mid/m.h\"\n// #include \"top/high.h\" was here\n/* #include <top/high.h> */\n"},
    {"side/s.h", "#pragma once\r\n#include \"base/low.h\"\r\n"},
    {"top/high.h",
     "#pragma once\n#include \"mid/m.h\"\n#include \"side/s.h\"\n#include \"top/sub/deep.h\"\n"
     "#define HIGH_NAME \"top/high.h\"\n#define LONG_ONE(x) \\\n  (x)\n"},
    {"top/sub/deep.h", "#pragma once\n"},
    {"main.cpp", "#include \"top/high.h\"\n#include \"base/low.h\"\n"},
};

// Can run twice on one dir: create_directories makes whatever levels are missing, as for
// top/sub/deep.h, and accepts those that are there. The paths are joined without a separator, so
// dir.path() has to end in a slash.
void write_tree(const TempDir& dir, const std::vector<File>& files) {
  for (const File& f : files) {
    std::filesystem::create_directories(std::filesystem::path(dir.path() + "src/" + f.path).parent_path());
    dir.write("src/" + f.path, f.text);
  }
}

// Runs the check on the src folder that write_tree fills. The first folder of a path in the trees
// is matched against the floors in kScratchFloors, so the two must change together.
ToolRun check(const TempDir& dir) {
  return run_check_script(dir, "check_layers.cmake", kScratchFloors, {"-DSRC=" + dir.path() + "src"});
}

// The check's complaints, one a line below its heading.
std::vector<std::string> complaints(const std::string& err) {
  std::vector<std::string> lines;
  // A complaint is found by the line break and four spaces before it, so text on the very first
  // line is never taken for one. In "Heading:\n    a/x.h: why\n" the match is at 8, the text
  // starts at 13 and runs to the break at 23.
  std::size_t at = 0;
  while ((at = err.find("\n    ", at)) != std::string::npos) {
    // Five is the break plus the four spaces. The next search starts inside this complaint, before
    // the break that ends it, so a complaint on the very next line is still found.
    at += 5;
    // On a last line without a break, find gives npos; the length is then huge and substr stops at
    // the end of the text.
    lines.push_back(err.substr(at, err.find('\n', at) - at));
  }
  return lines;
}

// One way round the floors, tried alone on top of the clean tree. What is planted has to draw
// exactly one complaint, however many files it takes.
struct Bypass {
  const char* what;
  std::vector<File> planted;
  // Must open the complaint, followed by a space or a colon, so that a longer path with the same
  // beginning does not pass for it.
  std::string named;   // the file the failure names
  std::string reason;  // part of what it says of it
};

// Most planted names (low2, m2, s2) are new to the tree and included by nothing there, so the one
// complaint is about the planted text itself. The engine cases write mid/engine.h or
// mid/engine.cpp again. The shadowing case needs three files: a quoted include looks beside the
// includer first, so "kernels/kern2.h" in mid/engine.cpp would reach mid/kernels/kern2.h, and
// through it mid/m.h. In the split cases the compiler joins lines at a backslash before it reads
// directives, so "#inc\" and "lude" make a working include.
const std::vector<Bypass> kBypasses = {
    {"an upward include",
     {{"base/low2.h", "#include \"top/high.h\"\n"}},
     "base/low2.h",
     "top/ is above or beside base/"},
    {"a side include",
     {{"side/s2.h", "#include \"mid/m.h\"\n"}},
     "side/s2.h",
     "mid/ is above or beside side/"},
    {"angle brackets naming a floor",
     {{"base/low2.h", "#include <top/high.h>\n"}},
     "base/low2.h",
     "angle brackets"},
    {"angle brackets out of the search path",
     {{"base/low2.h", "#include <../src/top/high.h>\n"}},
     "base/low2.h",
     "angle brackets"},
    {"angle brackets naming the entry",
     {{"base/low2.h", "#include <main.cpp>\n"}},
     "base/low2.h",
     "angle brackets"},
    {"a folder-less include in an engine file",
     {{"mid/engine.cpp", "#include \"m.h\"\n"}},
     "mid/engine.cpp",
     "folder/file"},
    {"a folder-less include in a floor",
     {{"base/low2.cpp", "#include \"low.h\"\n"}},
     "base/low2.cpp",
     "folder/file"},
    {"a folder that is no floor",
     {{"base/low2.cpp", "#include \"sub/x.h\"\n"}},
     "base/low2.cpp",
     "folder/file"},
    {"a path through ..", {{"mid/m2.h", "#include \"mid/../top/high.h\"\n"}}, "mid/m2.h", "not a plain path"},
    {"a path through .", {{"mid/m2.h", "#include \"mid/./m.h\"\n"}}, "mid/m2.h", "not a plain path"},
    {"an absolute path", {{"mid/m2.h", "#include \"/top/high.h\"\n"}}, "mid/m2.h", "not a plain path"},
    {"a header that is not under src/",
     {{"mid/m2.h", "#include \"mid/gone.h\"\n"}},
     "mid/m2.h",
     "no such file"},
    {"an engine file including its folder's other code",
     {{"mid/engine.h", "#pragma once\n#include \"mid/m.h\"\n"}},
     "mid/engine.h",
     "an engine file includes kernels and engine files only"},
    {"an engine file including a floor below its folder but off the engine",
     {{"mid/engine.cpp", "#include \"base/low.h\"\n"}},
     "mid/engine.cpp",
     "an engine file includes kernels"},
    {"a file beside the includer shadowing the one under src/",
     {{"kernels/kern2.h", "#pragma once\n"},
      {"mid/kernels/kern2.h", "#include \"mid/m.h\"\n"},
      {"mid/engine.cpp", "#include \"kernels/kern2.h\"\n"}},
     "mid/engine.cpp",
     "beside it"},
    {"an include through a macro",
     {{"base/low2.h", "#define HIGH \"top/high.h\"\n#include HIGH\n"}},
     "base/low2.h",
     "cannot read"},
    {"an include split over lines",
     {{"base/low2.h", "#inc\\\nlude \"top/high.h\"\n"}},
     "base/low2.h",
     "above or beside"},
    {"a header name split over lines",
     {{"base/low2.h", "#include \"top/hi\\\ngh.h\"\n"}},
     "base/low2.h",
     "above or beside"},
    {"lines ended by CR alone",
     {{"base/low2.h", "#include \"base/low.h\"\r#include \"top/high.h\"\r"}},
     "base/low2.h",
     "above or beside"},
    {"a byte order mark",
     {{"base/low2.h", "\xEF\xBB\xBF#include \"top/high.h\"\n"}},
     "base/low2.h",
     "cannot read"},
    {"a form feed inside the directive",
     {{"base/low2.h", "#\finclude \"top/high.h\"\n"}},
     "base/low2.h",
     "cannot read"},
    {"a comment inside the directive",
     {{"base/low2.h", "# /* */ include \"top/high.h\"\n"}},
     "base/low2.h",
     "cannot read"},
    {"a comment before the directive",
     {{"base/low2.h", "/* */ #include \"top/high.h\"\n"}},
     "base/low2.h",
     "cannot read"},
    {"a digraph", {{"base/low2.h", "%:include \"top/high.h\"\n"}}, "base/low2.h", "cannot read"},
    {"include_next", {{"base/low2.h", "#include_next <high.h>\n"}}, "base/low2.h", "cannot read"},
    {"import", {{"base/low2.h", "#import \"top/high.h\"\n"}}, "base/low2.h", "cannot read"},
    {"a folder of src/ that is no floor", {{"extra/x.h", "#pragma once\n"}}, "extra/x.h", "not a floor"},
};

// The other tests lean on this one: since the clean tree draws no complaint, whatever they count
// comes from what they added.
TEST(LayerCheck, TreeOfDownwardIncludesPasses) {
  TempDir dir;
  write_tree(dir, kCleanTree);
  const ToolRun run = check(dir);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
}

TEST(LayerCheck, EachWayRoundTheFloorsFailsNamingTheFile) {
  for (const Bypass& b : kBypasses) {
    // A new folder for each case, or the files planted earlier would add their complaints.
    TempDir dir;
    write_tree(dir, kCleanTree);
    write_tree(dir, b.planted);
    const ToolRun run = check(dir);
    EXPECT_NE(run.status, 0) << b.what;
    const std::vector<std::string> found = complaints(run.err);
    // Goes on to the next case instead of ending the test, and keeps found[0] from being read when
    // the list is empty.
    if (found.size() != 1) {
      ADD_FAILURE() << b.what << ": not one complaint:\n" << run.err;
      continue;
    }
    EXPECT_TRUE(found[0].starts_with(b.named + " ") || found[0].starts_with(b.named + ":")) << b.what << ":\n"
                                                                                            << run.err;
    EXPECT_NE(found[0].find(b.reason), std::string::npos) << b.what << ":\n" << run.err;
  }
}

// Any file can be included, whatever its name: every file is read.
TEST(LayerCheck, FilesOfEveryNameAreRead) {
  // The list has a name without an extension, one with a capital H and one starting with a dot. No
  // file includes these, so the check has to walk the folders rather than follow includes.
  for (const char* name :
       {"low2.hpp", "low2.cc", "low2.cxx", "low2.c++", "low2.hh", "low2.hxx", "low2.inc", "low2.inl",
        "low2.ipp", "low2.tpp", "low2.tcc", "low2.cppm", "low2.H", "low2", ".low2.h"}) {
    TempDir dir;
    write_tree(dir, kCleanTree);
    write_tree(dir, {{std::string("base/") + name, "#include \"top/high.h\"\n"}});
    const ToolRun run = check(dir);
    EXPECT_NE(run.status, 0) << name;
    // Comparing the whole list pins the count and the full wording at once.
    EXPECT_EQ(complaints(run.err),
              std::vector<std::string>{std::string("base/") + name +
                                       " includes \"top/high.h\": top/ is above or beside base/"})
        << run.err;
  }
}

// A link would lead an allowed path into another floor.
TEST(LayerCheck, SymbolicLinksFail) {
  // A link to a file and a link to a folder. Nothing includes either: the link's presence is
  // enough to fail.
  for (const char* link : {"mid/m2.h", "mid/up"}) {
    TempDir dir;
    write_tree(dir, kCleanTree);
    // A relative target is resolved from the link's own folder, src/mid, so "../top" is src/top.
    const std::string target = std::string(link) == "mid/up" ? "../top" : "../top/high.h";
    std::filesystem::create_symlink(target, dir.path() + "src/" + link);
    const ToolRun run = check(dir);
    EXPECT_NE(run.status, 0) << link;
    const std::vector<std::string> found = complaints(run.err);
    // The linked folder holds two headers, yet one complaint is expected, naming the link and not
    // the files reached through it.
    ASSERT_EQ(found.size(), 1u) << run.err;
    EXPECT_TRUE(found[0].starts_with(std::string(link) + ": a symbolic link")) << run.err;
  }
}

}  // namespace
