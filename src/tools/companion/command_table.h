// A companion's command line as one table: each command with its operands,
// its options and the function that runs it. The usage text, each
// command's help, the one-line errors and the names of missing operands
// all come from the table, so that a new command or option is one entry.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

// What an operand or an option's value is. A file may be "-" for standard
// input, once per command line; only a Stream output may be "-" for
// standard output.
enum class ArgKind { Flag, Text, InputFile, OutputFile, OutputStream };

struct OptionSpec {
  const char* name;   // "--cycles"
  const char* value;  // what the usage calls its value ("N"); nullptr for a flag
  ArgKind kind = ArgKind::Text;
};

struct OperandSpec {
  const char* name;  // "NET"; a last one "DIR..." takes one or more
  ArgKind kind = ArgKind::InputFile;
};

struct CommandArgs;
using CommandRun = int (*)(const CommandArgs& args);

struct CommandSpec {
  const char* name;  // "batch", or two words for a kind of a command: "new bep"
  std::vector<OperandSpec> operands;
  std::vector<OptionSpec> options;
  const char* summary;  // what the command does, for COMMAND --help
  CommandRun run;
};

struct ProgramSpec {
  const char* name;  // "brevilon-train"
  std::vector<CommandSpec> commands;
  const char* notes;  // printed after the usage lines by --help
};

// One command's arguments, checked against its entry.
struct CommandArgs {
  const ProgramSpec* program = nullptr;
  const CommandSpec* command = nullptr;
  std::vector<std::string> positional;                     // the operands, in order
  std::map<std::string, std::vector<std::string>> values;  // "--cycles" -> {"10"}, in order given
  std::set<std::string> flags;                             // "--randomize"

  bool has(const std::string& option) const { return values.count(option) != 0; }
  // The value given last.
  const std::string& value(const std::string& option) const { return values.at(option).back(); }
  // Every value given, in order.
  const std::vector<std::string>& all(const std::string& option) const { return values.at(option); }
  bool flag(const std::string& option) const { return flags.count(option) != 0; }
};

// The items of a value that lists several, between its separators ("a,,b"
// is "a", "", "b").
std::vector<std::string> split_text(const std::string& text, char separator);

// The usage lines of every command of the program, or of one, each line
// within kUsageWidth columns.
constexpr std::size_t kUsageWidth = 79;
std::string usage_text(const ProgramSpec& program, const CommandSpec* only = nullptr);

// Checks the arguments that follow a command's name: UsageError for an
// unknown option, an option without its value, an operand missing or one
// too many, and standard input named twice or standard output where no
// stream fits. Options may come anywhere; "--" ends them; "--name=value"
// is "--name value".
CommandArgs parse_command(const ProgramSpec& program, const CommandSpec& command,
                          const std::vector<std::string>& args);

// Runs a command line (the arguments after the program's name): --help and
// -h, --version and -V, COMMAND --help, or a command of the table. What goes
// wrong is one line on standard error, "NAME: ...", with its exit status;
// standard output is flushed and a failed write reported. Exceptions other
// than those of command_errors.h and std::bad_alloc are left to the caller.
int run_command_line(const ProgramSpec& program, const std::vector<std::string>& args);

// For main, after run_command_line: closes standard output and reports a
// close that fails, which makes the status 1 if it was 0.
int close_standard_output(const ProgramSpec& program, int status);
