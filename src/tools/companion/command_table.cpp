/*
 * Turns the arguments after a program's name into a call of the function its table entry names.
 * run_command_line calls run_checked, which answers help and version requests itself, finds the
 * entry, has parse_command check what follows the name and hands the result to the entry's run.
 * Usage errors travel up as exceptions: run_checked puts the command's name before the text and a
 * help hint after it. run_command_line then prints one line and picks the exit status.
 * close_standard_output must come last, because nothing can be printed once the stream is closed.
 */
#include "tools/companion/command_table.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <new>

#include "core/replace_file.h"
#include "core/version.h"
#include "tools/companion/command_errors.h"

namespace {
constexpr const char* kUsagePrefix = "usage: ";
// Seven blanks, as many as "usage: " has characters, so that the program names line up under each
// other.
constexpr const char* kUsageIndent = "       ";
// Continuation lines of a long usage line start under its options, unless
// that is further in than this.
constexpr std::size_t kDeepestIndent = 48;

bool is_help(const std::string& a) { return a == "--help" || a == "-h"; }
bool is_version(const std::string& a) { return a == "--version" || a == "-V"; }

std::string first_word(const std::string& name) { return name.substr(0, name.find(' ')); }

std::string operand_names(const CommandSpec& command) {
  std::string s;
  for (const OperandSpec& o : command.operands) s += std::string(s.empty() ? "" : " ") + o.name;
  return s;
}

// "batch NET TABLE OUT", the form a message names.
std::string command_form(const CommandSpec& command) {
  const std::string names = operand_names(command);
  return std::string(command.name) + (names.empty() ? "" : " " + names);
}

// One command's usage, its options wrapped within the width.
std::string usage_lines(const ProgramSpec& program, const CommandSpec& command, bool first) {
  std::string line = std::string(first ? kUsagePrefix : kUsageIndent) + program.name + " " +
                     command_form(command);
  // The options of a wrapped line start one blank past the command form. "usage: brevilon-train
  // batch NET TABLE OUT" has 41 characters, so the indent is 42: 41 blanks here and the one that
  // comes before each option.
  const std::size_t indent = line.size() + 1 <= kDeepestIndent ? line.size() + 1 : kDeepestIndent;
  std::string text;
  for (const OptionSpec& o : command.options) {
    const std::string item = std::string("[") + o.name +
                             (o.value != nullptr ? std::string(" ") + o.value : "") + "]";
    // The second test matters for the first option: on a line that holds just the command form it
    // stays there even if it is too wide, since breaking would leave a line without options. A
    // form longer than the deepest indent may stand alone.
    if (line.size() + 1 + item.size() > kUsageWidth && line.size() > indent) {
      text += line + "\n";
      line = std::string(indent - 1, ' ');
    }
    line += " " + item;
  }
  return text + line + "\n";
}

// A two-word name is taken before a one-word one it begins with: "sweep
// --merge" before "sweep".
const CommandSpec* find_command(const ProgramSpec& program, const std::vector<std::string>& args,
                                std::size_t& words) {
  // args must hold at least one word, as args[0] is read unchecked. words is how many arguments
  // the name took, and keeps its old value when nothing matches.
  for (const CommandSpec& c : program.commands) {
    const std::string name = c.name;
    const std::size_t space = name.find(' ');
    if (space != std::string::npos && args[0] == name.substr(0, space) && args.size() > 1 &&
        args[1] == name.substr(space + 1))
      return words = 2, &c;
  }
  // A two-word name given as one quoted argument also matches here, and then counts as one word.
  for (const CommandSpec& c : program.commands)
    if (args[0] == c.name) return words = 1, &c;
  return nullptr;
}

// The second words of the commands whose first word is word: "bep or kohonen".
std::string kinds_of(const ProgramSpec& program, const std::string& word) {
  std::string kinds;
  for (const CommandSpec& c : program.commands) {
    const std::string name = c.name;
    if (name.find(' ') == std::string::npos || first_word(name) != word) continue;
    kinds += (kinds.empty() ? "" : " or ") + name.substr(name.find(' ') + 1);
  }
  return kinds;
}

void say(const ProgramSpec& program, const std::string& line) {
  std::fprintf(stderr, "%s: %s\n", program.name, line.c_str());
}

std::string hint(const ProgramSpec& program, const std::string& command) {
  return "; try '" + std::string(program.name) + (command.empty() ? "" : " " + command) + " --help'";
}

// Flushes standard output; a write that failed on the way or now is said,
// and makes a status of 0 a 1.
int check_standard_output(const ProgramSpec& program, int status) {
  // Cleared first, so that an error left by some earlier call is not taken for the cause. The
  // value is copied right after the flush, before other calls can change it.
  errno = 0;
  const bool flushed = std::fflush(stdout) == 0;
  const int err = errno;
  if (flushed && std::ferror(stdout) == 0) return status;
  // The cause is known only when this flush failed; an earlier failed write
  // left its error behind, but not its cause.
  say(program, std::string("cannot write standard output") + (flushed ? "" : ": " + file_error_text(err)));
  // The stream's error mark stays set until it is cleared, and a later check would report the same
  // failure again.
  std::clearerr(stdout);
  // A status that already tells of another error is kept.
  return status == 0 ? kWriteFailedStatus : status;
}

int run_checked(const ProgramSpec& program, const std::vector<std::string>& args) {
  // Without arguments the usage is an error and goes to standard error; asked for with --help it
  // goes to standard output with status 0.
  if (args.empty()) {
    std::fputs(usage_text(program).c_str(), stderr);
    return kBadInputStatus;
  }
  const std::string& first = args[0];
  if (is_help(first) || first == "help") {
    // Just the word "help" takes a command after it. "--help batch", or help for a name not in the
    // table, prints the whole usage below.
    if (args.size() > 1 && first == "help") {
      std::size_t words = 0;
      const std::vector<std::string> named(args.begin() + 1, args.end());
      if (const CommandSpec* c = find_command(program, named, words)) {
        std::fputs((usage_text(program, c) + c->summary + "\n").c_str(), stdout);
        return 0;
      }
    }
    std::fputs((usage_text(program) + program.notes).c_str(), stdout);
    return 0;
  }
  if (is_version(first)) {
    std::printf("%s %s\n", program.name, kBrevilonVersion);
    return 0;
  }
  std::size_t words = 0;
  const CommandSpec* command = find_command(program, args, words);
  if (command == nullptr) {
    // The word may be the first half of two-word names. With "new bep" and "new kohonen" in the
    // table, "new" alone gives "new needs bep or kohonen next", and "new x" gives "new takes bep
    // or kohonen, not "x"".
    const std::string kinds = kinds_of(program, first);
    if (!kinds.empty()) {
      const std::string kind = args.size() > 1 ? args[1] : "";
      throw UsageError(kind.empty()
                           ? first + " needs " + kinds + " next" + hint(program, "")
                           : first + " takes " + kinds + ", not \"" + kind + "\"" + hint(program, ""));
    }
    // A lone "-" is no option and is reported as an unknown command.
    if (first.size() > 1 && first[0] == '-') throw UsageError("unknown option " + first + hint(program, ""));
    throw UsageError("unknown command \"" + first + "\"" + hint(program, ""));
  }
  const std::vector<std::string> rest(args.begin() + static_cast<std::ptrdiff_t>(words), args.end());
  // Looked for before parsing, so that help is given even when operands are missing or an option
  // is wrong. An option's separate value "-h" counts as a request too; after "--" it is an
  // operand.
  for (const std::string& a : rest) {
    if (a == "--") break;
    if (is_help(a)) {
      std::fputs((usage_text(program, command) + command->summary + "\n").c_str(), stdout);
      return 0;
    }
  }
  // Covers the command's own run as well as the parsing, so a UsageError from either gets the same
  // name and hint.
  try {
    return command->run(parse_command(program, *command, rest));
  } catch (const UsageError& e) {
    throw UsageError(std::string(command->name) + ": " + e.what() + hint(program, command->name));
  }
}
}  // namespace

std::string usage_text(const ProgramSpec& program, const CommandSpec* only) {
  if (only != nullptr) return usage_lines(program, *only, true);
  std::string text;
  // text is empty just for the first command, which therefore gets the "usage: " prefix and the
  // others the indent.
  for (const CommandSpec& c : program.commands) text += usage_lines(program, c, text.empty());
  text += std::string(kUsageIndent) + program.name + " COMMAND --help\n";
  text += std::string(kUsageIndent) + program.name + " --help | --version\n";
  return text;
}

CommandArgs parse_command(const ProgramSpec& program, const CommandSpec& command,
                          const std::vector<std::string>& args) {
  CommandArgs out;
  // The result points into the table and does not copy it, so program and command must outlive it.
  out.program = &program;
  out.command = &command;
  // Counted over options and operands together, since both draw on the same input.
  int standard_inputs = 0;
  auto check_stream = [&](const std::string& value, ArgKind kind, const std::string& what) {
    const bool file = kind == ArgKind::InputFile || kind == ArgKind::OutputFile ||
                      kind == ArgKind::OutputStream;
    if (file && value.empty()) throw UsageError(what + " is an empty name; name a file");
    // A "-" is counted for an input file and refused for an output file; for a stream or plain
    // text it passes as it is.
    if (value != "-") return;
    if (kind == ArgKind::InputFile) ++standard_inputs;
    if (kind == ArgKind::OutputFile)
      throw UsageError(what + " cannot be standard output (-); name a file (./- for a file named -)");
  };
  bool options = true;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (options && a == "--") {
      options = false;  // what follows are operands, whatever they start with
      continue;
    }
    // A lone "-" and an empty argument are operands. An operand such as "-5" has to follow "--".
    if (!options || a.size() < 2 || a[0] != '-') {
      out.positional.push_back(a);
      continue;
    }
    // "--cycles=10" splits into "--cycles" and "10". A name with a single dash is looked up whole,
    // its "=" included.
    const std::size_t equals = a.rfind("--", 0) == 0 ? a.find('=') : std::string::npos;
    const std::string name = a.substr(0, equals);
    const OptionSpec* spec = nullptr;
    for (const OptionSpec& o : command.options)
      if (name == o.name) spec = &o;
    if (spec == nullptr) throw UsageError("unknown option " + name);
    if (spec->value == nullptr) {
      if (equals != std::string::npos) throw UsageError(name + " takes no value");
      out.flags.insert(name);
      continue;
    }
    std::string value;
    // "--cycles=" gives an empty value, which a file option refuses below. A separate value is
    // taken whatever it starts with, so "-" and "-5" work.
    if (equals != std::string::npos)
      value = a.substr(equals + 1);
    else if (i + 1 < args.size())
      value = args[++i];
    else
      throw UsageError(name + " needs a value (" + name + " " + spec->value + ")");
    check_stream(value, spec->kind, name);
    out.values[name].push_back(value);
  }
  // A last operand "NAME..." takes one or more.
  const std::vector<OperandSpec>& specs = command.operands;
  const bool repeats = !specs.empty() && std::string(specs.back().name).ends_with("...");
  const std::size_t wanted = specs.size();
  const std::size_t given = out.positional.size();
  // With NET, TABLE and OUT wanted and one operand given, the message names "TABLE and OUT are
  // missing".
  if (given < wanted) {
    std::string missing;
    for (std::size_t k = given; k < wanted; ++k)
      missing += std::string(missing.empty() ? "" : " and ") + specs[k].name;
    throw UsageError(missing + (wanted - given == 1 ? " is" : " are") + " missing (" + command_form(command) +
                     ")");
  }
  if (given > wanted && !repeats)
    throw UsageError("\"" + out.positional[wanted] + "\" is one operand too many (" + command_form(command) +
                     ")");
  for (std::size_t k = 0; k < given; ++k) {
    // Extra operands use the last entry: for "NET DIR..." and four operands the entries are 0, 1,
    // 1, 1. Without entries given is 0 here, so wanted - 1 is not reached.
    const OperandSpec& spec = specs[std::min(k, wanted - 1)];
    check_stream(out.positional[k], spec.kind, spec.name);
  }
  if (standard_inputs > 1) throw UsageError("standard input (-) is read once: only one file may be -");
  return out;
}

std::vector<std::string> split_text(const std::string& text, char separator) {
  std::vector<std::string> items;
  std::size_t at = 0;
  while (true) {
    // An empty text gives one empty item, and a separator at the end gives an empty last item: at
    // may equal the size, where substr still returns "".
    const std::size_t end = text.find(separator, at);
    items.push_back(text.substr(at, end == std::string::npos ? std::string::npos : end - at));
    if (end == std::string::npos) return items;
    at = end + 1;
  }
}

int run_command_line(const ProgramSpec& program, const std::vector<std::string>& args) {
  int status = 0;
  try {
    status = run_checked(program, args);
  } catch (const BadInput& e) {
    std::fflush(stdout);  // what was written goes out before the error
    say(program, e.what());
    status = kBadInputStatus;
  } catch (const WriteFailure& e) {
    std::fflush(stdout);
    say(program, e.what());
    status = kWriteFailedStatus;
  } catch (const std::bad_alloc&) {
    say(program, "out of memory");
    status = 1;
  }
  // Reached after a caught error too, so lost output is reported even then, while the error's own
  // status stays.
  return check_standard_output(program, status);
}

int close_standard_output(const ProgramSpec& program, int status) {
  errno = 0;
  // fclose writes out what is still buffered, so a full disk may show up first here. Call this
  // once.
  if (std::fclose(stdout) == 0) return status;
  say(program, "cannot write standard output: " + file_error_text(errno));
  return status == 0 ? kWriteFailedStatus : status;
}
