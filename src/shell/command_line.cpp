/*
 * Turns argv into a CommandLine and answers the requests that need no screen. Parsing stops at the
 * first help, version or unknown option; otherwise it gathers switches and file names.
 * answer_command_line then prints to standard output or standard error and gives the exit status,
 * which is 0 without any output when the program is to run.
 */
#include "shell/command_line.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "core/replace_file.h"
#include "core/version.h"

namespace {
constexpr int kBadUsage = 2;

// 0, or 1 with a line on standard error when standard output cannot be written.
int flushed_output() {
  // Cleared first, so that the message cannot show an error left by some earlier call.
  errno = 0;
  if (std::fflush(stdout) == 0 && std::ferror(stdout) == 0) return 0;
  std::fprintf(stderr, "brevilon: cannot write standard output: %s\n", file_error_text(errno).c_str());
  return 1;
}
}  // namespace

const char kBrevilonUsage[] =
    "usage: brevilon [--resize] [--figures] [--] [NETFILE [TABLE]]\n"
    "       brevilon --help | --version\n"
    "The neural-network simulator, in a terminal of at least 80 x 25, optionally\n"
    "starting with a net file and a training table.\n"
    "  --resize       ask a smaller terminal to become 80 x 25 (xterm's window-size\n"
    "                 request, where the terminal allows it) before giving up\n"
    "  --figures      show the pass and its error during runs (Alt-G switches them)\n"
    "  -h, --help     show this text and exit\n"
    "  -V, --version  show the version and exit\n";

CommandLine parse_command_line(int argc, char** argv) {
  CommandLine line;
  // The program's name stays in front, so the net is args[1] and the table args[2], as in argv.
  line.args.push_back(argv[0]);
  bool options = true;
  for (int i = 1; i < argc; ++i) {
    const char* a = argv[i];
    // A lone "-" counts as a file name, as does everything after "--".
    if (!options || a[0] != '-' || a[1] == '\0') {
      line.args.push_back(argv[i]);
      continue;
    }
    if (std::strcmp(a, "--") == 0) {  // the files that follow may start with "-"
      options = false;
      continue;
    }
    if (std::strcmp(a, "--help") == 0 || std::strcmp(a, "-h") == 0) {
      line.action = CommandAction::Help;
      // Nothing after this option is looked at, and args goes back without its closing null.
      return line;
    }
    if (std::strcmp(a, "--version") == 0 || std::strcmp(a, "-V") == 0) {
      line.action = CommandAction::Version;
      return line;
    }
    if (std::strcmp(a, "--resize") == 0) {
      line.resize = true;
      continue;
    }
    if (std::strcmp(a, "--figures") == 0) {
      line.figures = true;
      continue;
    }
    line.action = CommandAction::BadUsage;
    line.error = std::string("unknown option ") + a;
    return line;
  }
  // The name and two files make 3. With the files a, b and c the size is 4, and args[3], the first
  // one too many, is named.
  if (line.args.size() > 3) {
    line.action = CommandAction::BadUsage;
    line.error = std::string("too many arguments: \"") + line.args[3] + "\" follows NETFILE and TABLE";
  }
  // Ends the list the way argv ends, so its data can be passed on as an argv. It is no argument: a
  // count taken from size() must leave it out.
  line.args.push_back(nullptr);
  return line;
}

int answer_command_line(const CommandLine& line) {
  switch (line.action) {
    case CommandAction::Help: std::fputs(kBrevilonUsage, stdout); return flushed_output();
    case CommandAction::Version: std::printf("brevilon %s\n", kBrevilonVersion); return flushed_output();
    case CommandAction::BadUsage:
      std::fprintf(stderr, "brevilon: %s; try 'brevilon --help'\n", line.error.c_str());
      return kBadUsage;
    case CommandAction::Run: break;
  }
  return 0;
}
