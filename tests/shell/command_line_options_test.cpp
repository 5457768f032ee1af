/*
 * Checks how parse_command_line separates options from file names. Each case lists its words,
 * parse turns them into a C-style argv, and files reads back what is left in args. The result is
 * compared with the expected action, flags and files.
 */
#include "shell/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
CommandLine parse(std::vector<std::string> words) {
  // Both vectors are static so that pointers the result may hold into them outlive this call. The
  // next call to parse replaces them, so a CommandLine must be read before then.
  static std::vector<std::string> kept;
  kept = std::move(words);
  static std::vector<char*> argv;
  argv.clear();
  // Pointers are taken only after kept has its final contents, since moving short strings later
  // would leave them dangling. The closing null is not counted in argc.
  for (std::string& w : kept) argv.push_back(w.data());
  argv.push_back(nullptr);
  return parse_command_line(static_cast<int>(kept.size()), argv.data());
}

std::vector<std::string> files(const CommandLine& line) {
  std::vector<std::string> out;
  // Entry 0 is the program name, and the list ends at the null entry.
  for (size_t i = 1; i < line.args.size() && line.args[i] != nullptr; ++i) out.push_back(line.args[i]);
  return out;
}
}  // namespace

TEST(CommandLine, OptionsComeOutAndTheFilesStayInOrder) {
  struct Case {
    std::vector<std::string> words;
    CommandAction action;
    bool resize;
    std::vector<std::string> files;
  };
  // The first deciding word wins: --version before --bogus gives Version, while --bogus before
  // --help gives BadUsage. After -- everything is a file, and a lone - is one too. Two files are
  // accepted, three are not.
  const Case cases[] = {
      {{"brevilon"}, CommandAction::Run, false, {}},
      {{"brevilon", "a.net", "b.dbf"}, CommandAction::Run, false, {"a.net", "b.dbf"}},
      {{"brevilon", "--resize", "a.net"}, CommandAction::Run, true, {"a.net"}},
      {{"brevilon", "a.net", "--resize"}, CommandAction::Run, true, {"a.net"}},
      {{"brevilon", "--", "-a.net", "--help"}, CommandAction::Run, false, {"-a.net", "--help"}},
      {{"brevilon", "-"}, CommandAction::Run, false, {"-"}},
      {{"brevilon", "a.net", "--help"}, CommandAction::Help, false, {}},
      {{"brevilon", "-h"}, CommandAction::Help, false, {}},
      {{"brevilon", "--version", "--bogus"}, CommandAction::Version, false, {}},
      {{"brevilon", "--bogus", "--help"}, CommandAction::BadUsage, false, {}},
      {{"brevilon", "-x"}, CommandAction::BadUsage, false, {}},
      {{"brevilon", "a", "b", "c"}, CommandAction::BadUsage, false, {}},
  };
  for (const Case& c : cases) {
    CommandLine line = parse(c.words);
    std::string shown;
    for (const std::string& w : c.words) shown += w + " ";
    EXPECT_EQ(line.action, c.action) << shown;
    // For the other actions, the resize and files values in the table are fillers and go
    // unchecked.
    if (c.action != CommandAction::Run) continue;
    EXPECT_EQ(line.resize, c.resize) << shown;
    EXPECT_EQ(files(line), c.files) << shown;
    EXPECT_EQ(line.args.back(), nullptr) << shown;  // an argv for the start-up
  }
}

TEST(CommandLine, FiguresAreAnOptionOfTheirOwn) {
  struct Case {
    std::vector<std::string> words;
    bool figures, resize;
    std::vector<std::string> files;
  };
  const Case cases[] = {
      {{"brevilon", "a.net"}, false, false, {"a.net"}},
      {{"brevilon", "--figures", "a.net", "b.dbf"}, true, false, {"a.net", "b.dbf"}},
      {{"brevilon", "a.net", "--resize", "--figures"}, true, true, {"a.net"}},
      {{"brevilon", "--", "--figures"}, false, false, {"--figures"}},
  };
  // The last case shows that --figures after -- is a file name and leaves the flag off.
  for (const Case& c : cases) {
    CommandLine line = parse(c.words);
    EXPECT_EQ(line.action, CommandAction::Run);
    EXPECT_EQ(line.figures, c.figures) << c.words.size();
    EXPECT_EQ(line.resize, c.resize);
    EXPECT_EQ(files(line), c.files);
  }
}
