// Every option of every command of both companions given values out of
// range or malformed, from their command tables: each is refused in one line
// with status 2 and OUT left alone, or taken; never a crash, an exception
// that escapes or a hang.
#include <gtest/gtest.h>

#include <algorithm>

#include "support/run_tool.h"
#include "support/temp_dir.h"
#include "tools/brevilon-dbf/dbf_commands.h"
#include "tools/brevilon-train/train_commands.h"

using namespace testing_support;

namespace {
const std::string kSamples = BREVILON_SOURCE_DIR "/samples/";

// The file of the temporary directory an operand names.
std::string operand_file(const OperandSpec& o, bool kohonen) {
  const std::string name = o.name;
  if (name == "NET") return kohonen ? "letters.net" : "xor.net";
  if (name == "TABLE") return o.kind == ArgKind::OutputFile ? "out.dbf" : kohonen ? "letters.dbf" : "xor.dbf";
  if (name == "CSV") return "xor.csv";
  if (name == "JSON") return "xor.json";
  return "out.net";
}

TEST(CompanionValues, EveryOptionOfEveryCommandTakesMalformedAndOutOfRangeValues) {
  TempDir dir;
  // A value taken as a file name makes that file here, and nowhere else.
  InDir here(dir.path());
  for (const char* sample : {"xor.net", "xor.dbf", "xor.csv", "letters.net", "letters.dbf"})
    dir.write(sample, file_contents(kSamples + sample));
  dir.write("xor.json", run_tool(built_tool("brevilon-train"), {"export", kSamples + "xor.net"}).out);
  const std::vector<std::string> values = {"",
                                           "x",
                                           "-1",
                                           "0",
                                           "1",
                                           "99999999999999999999",
                                           "99999999999-2",
                                           "1e999",
                                           "nan",
                                           "0x10",
                                           "1,,2",
                                           "-",
                                           "--",
                                           "5-3",
                                           "\xff\xfe",
                                           std::string(3000, '9'),
                                           "3x4"};
  int runs = 0, refused = 0;
  for (const ProgramSpec* program : {&train_program(), &dbf_program()}) {
    for (const CommandSpec& command : program->commands) {
      // A Kohonen net where the command can show a map's hits.
      const bool kohonen = std::string(command.name) == "show" && program == &train_program();
      for (const OptionSpec& option : command.options) {
        if (option.value == nullptr) continue;
        for (const std::string& value : values) {
          std::vector<std::string> args;
          const std::string name = command.name;
          args.push_back(name.substr(0, name.find(' ')));
          if (name.find(' ') != std::string::npos) args.push_back(name.substr(name.find(' ') + 1));
          for (const OperandSpec& o : command.operands) args.push_back(operand_file(o, kohonen));
          args.push_back(option.name);
          args.push_back(value);
          dir.write("out.net", "keep me");
          dir.write("out.dbf", "keep me");
          const ToolRun r = run_tool(built_tool(program->name), args);
          const std::string said = std::string(program->name) + " " + name + " " + option.name + " \"" +
                                   value.substr(0, 40) + "\": " + r.err;
          ++runs;
          EXPECT_TRUE(r.status == 0 || r.status == 2) << said;
          EXPECT_EQ(r.err.find("internal error"), std::string::npos) << said;
          if (r.status != 2) continue;
          ++refused;
          EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << said;
          EXPECT_EQ(file_contents(dir.path() + "out.net"), "keep me") << said;
          EXPECT_EQ(file_contents(dir.path() + "out.dbf"), "keep me") << said;
        }
      }
    }
  }
  // Most such values are refused; a few ("1", "0" for a seed) are taken.
  EXPECT_GT(refused, runs / 2);
}

}  // namespace
