// The companions' command tables: what a command line is parsed into, the
// one-line refusals, and usage texts that fit the terminal.
#include "tools/companion/command_table.h"

#include <gtest/gtest.h>

#include <sstream>

#include "tools/brevilon-dbf/dbf_commands.h"
#include "tools/brevilon-train/train_commands.h"
#include "tools/companion/command_errors.h"

namespace {

// Checks the parser against a small made-up program and the usage texts against the two real ones.
// A row of the case table picks a command of kProgram; parse_command either returns CommandArgs,
// which are compared with the row, or throws a UsageError, whose text is compared instead.
// values_of flattens the parsed option values so that a row can state them as one string. The
// second test walks train_program and dbf_program and measures the texts usage_text builds for
// them. No command is run here, so the run function both entries need is a stub.
int no_run(const CommandArgs&) { return 0; }

// The order of the commands is fixed by the cases, which pick them by index: 0 is copy, 1 is
// merge. Between them they hold a required input and output, a stream output, a flag, a short
// option and an operand whose name ends in "..." and so takes one or more values.
const ProgramSpec kProgram{
    "prog",
    {{"copy",
      {{"IN", ArgKind::InputFile}, {"OUT", ArgKind::OutputFile}},
      {{"--count", "N"},
       {"--log", "FILE", ArgKind::OutputStream},
       {"--also", "FILE", ArgKind::InputFile},
       {"--quiet", nullptr, ArgKind::Flag},
       {"-j", "N"}},
      "Copies IN to OUT.",
      no_run},
     {"merge", {{"OUT", ArgKind::OutputFile}, {"DIR...", ArgKind::InputFile}}, {}, "", no_run}},
    ""};

// A row either parses or is refused. An empty refusal means it must parse, and then positional,
// values and flags are compared; in a refused row those three stay empty and are not looked at.
struct ParseCase {
  const char* what;
  int command;  // index into kProgram.commands
  std::vector<std::string> args;
  std::vector<std::string> positional;  // when it parses
  std::string values;                   // "--count=1,2 --log=x", in order
  std::string flags;
  std::string refusal = "";  // the UsageError's text, when it does not
};

// Options are separated by a blank and the values of one option by a comma, so --count given as 1
// and then 2 reads "--count=1,2". An empty value still shows its option, as "--count=".
std::string values_of(const CommandArgs& a) {
  std::string s;
  for (const auto& [option, values] : a.values) {
    s += (s.empty() ? "" : " ") + option + "=";
    for (std::size_t i = 0; i < values.size(); ++i) s += (i ? "," : "") + values[i];
  }
  return s;
}

TEST(CommandTable, ArgumentsAreCheckedAgainstTheEntry) {
  const ParseCase cases[] = {
      {"operands and options anywhere",
       0,
       {"--count", "3", "a", "--quiet", "b"},
       {"a", "b"},
       "--count=3",
       "--quiet"},
      {"a value given twice keeps both",
       0,
       {"a", "b", "--count", "1", "--count", "2"},
       {"a", "b"},
       "--count=1,2",
       ""},
      {"--name=value", 0, {"a", "b", "--count=", "--log=x"}, {"a", "b"}, "--count= --log=x", ""},
      {"a value that starts with -", 0, {"a", "b", "--count", "-1"}, {"a", "b"}, "--count=-1", ""},
      {"a short option with a value", 0, {"-j", "4", "a", "b"}, {"a", "b"}, "-j=4", ""},
      {"-- ends the options", 0, {"--", "-a", "--count"}, {"-a", "--count"}, "", ""},
      {"- for standard input and output", 0, {"-", "b", "--log", "-"}, {"-", "b"}, "--log=-", ""},
      {"the last operand repeats", 1, {"out", "d1", "d2", "d3"}, {"out", "d1", "d2", "d3"}, "", ""},
      {"unknown option", 0, {"a", "b", "--fast"}, {}, "", "", "unknown option --fast"},
      {"unknown option before =", 0, {"--fast=1", "a", "b"}, {}, "", "", "unknown option --fast"},
      {"a flag with a value", 0, {"a", "b", "--quiet=yes"}, {}, "", "", "--quiet takes no value"},
      {"no value", 0, {"a", "b", "--count"}, {}, "", "", "--count needs a value (--count N)"},
      {"one operand missing", 0, {"a"}, {}, "", "", "OUT is missing (copy IN OUT)"},
      {"two missing", 0, {}, {}, "", "", "IN and OUT are missing (copy IN OUT)"},
      {"one too many", 0, {"a", "b", "c"}, {}, "", "", "\"c\" is one operand too many (copy IN OUT)"},
      {"the repeated operand missing", 1, {"out"}, {}, "", "", "DIR... is missing (merge OUT DIR...)"},
      {"standard input twice",
       0,
       {"-", "b", "--also", "-"},
       {},
       "",
       "",
       "standard input (-) is read once: only one file may be -"},
      {"OUT to standard output",
       0,
       {"a", "-"},
       {},
       "",
       "",
       "OUT cannot be standard output (-); name a file (./- for a file named -)"},
  };
  for (const ParseCase& c : cases) {
    SCOPED_TRACE(c.what);
    const CommandSpec& command = kProgram.commands[static_cast<std::size_t>(c.command)];
    // Both outcomes are checked on both paths: a row that parses though it should be refused fails
    // on its non-empty refusal, and a row refused though it should parse fails because the error
    // text is compared with "".
    try {
      const CommandArgs a = parse_command(kProgram, command, c.args);
      EXPECT_EQ(c.refusal, "");
      EXPECT_EQ(a.positional, c.positional);
      EXPECT_EQ(values_of(a), c.values);
      std::string flags;
      // Flags are joined with nothing between them, which is enough while a row sets at most one.
      for (const std::string& f : a.flags) flags += f;
      EXPECT_EQ(flags, c.flags);
    } catch (const UsageError& e) {
      EXPECT_EQ(e.what(), c.refusal);
    }
  }
}

// Each companion's usage, and each of its commands' help, fits an 80-column
// terminal with a column to spare.
TEST(CommandTable, UsageTextsFitTheTerminal) {
  for (const ProgramSpec* program : {&train_program(), &dbf_program()}) {
    std::vector<std::string> texts = {usage_text(*program) + program->notes};
    for (const CommandSpec& c : program->commands)
      texts.push_back(usage_text(*program, &c) + c.summary + "\n");
    for (const std::string& text : texts) {
      std::istringstream lines(text);
      // getline drops the newline, so the size compared with kUsageWidth is that of the visible
      // text, in bytes.
      for (std::string line; std::getline(lines, line);)
        EXPECT_LE(line.size(), kUsageWidth) << program->name << ": " << line;
      EXPECT_EQ(text.back(), '\n');
    }
    // Every option of every command is in the usage.
    const std::string usage = usage_text(*program);
    for (const CommandSpec& c : program->commands)
      for (const OptionSpec& o : c.options) EXPECT_NE(usage.find(o.name), std::string::npos) << o.name;
  }
}

}  // namespace
