// The companions' command lines, run in-process from their command tables:
// the first byte picks brevilon-train or brevilon-dbf and a command, the rest
// its arguments (operands, options and their values; files from a fixed set
// in a directory of its own, any other word without a "/"). Every run ends
// with a status the commands give (0, 1, 2, 130) and no exception, and a
// refused one (2) leaves every file as it was.
#include <fcntl.h>
#include <sanitizer/common_interface_defs.h>
#include <sys/time.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "fuzz_session.h"
#include "tools/brevilon-dbf/dbf_commands.h"
#include "tools/brevilon-train/train_commands.h"
#include "tools/brevilon-train/train_monitor.h"

namespace {
namespace fs = std::filesystem;

constexpr std::size_t kMaxArgs = 16;
constexpr std::size_t kMaxWord = 24;

std::string work_dir;
std::map<std::string, std::string> seed_files;  // name -> bytes
int stderr_fd = -1, null_fd = -1;

// The names a file operand or value is chosen from: the seed files, a name
// not there yet, standard input or output, and names no file can have.
const char* const kFiles[] = {"xor.net", "letters.net", "xor.dbf", "letters.dbf", "xor.csv", "xor.json",
                              "out.net", "out.dbf",     "new.csv", "-",           "",        "."};
constexpr std::size_t kFileCount = sizeof kFiles / sizeof kFiles[0];

// The directory as at the start: the seed files and nothing else.
void fresh_directory() {
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(work_dir, ec))
    if (seed_files.count(e.path().filename().string()) == 0) fs::remove_all(e.path(), ec);
  for (const auto& [name, bytes] : seed_files)
    if (fuzzing::read_file(name) != bytes) fuzzing::write_file(name, bytes);
}

bool directory_unchanged() {
  std::error_code ec;
  std::size_t entries = 0;
  for (const auto& e : fs::directory_iterator(work_dir, ec)) {
    const std::string name = e.path().filename().string();
    if (seed_files.count(name) == 0 || fuzzing::read_file(name) != seed_files[name]) return false;
    ++entries;
  }
  return entries == seed_files.size();
}

// Reads the input a byte at a time; past its end every byte is 0.
struct Input {
  const uint8_t* data;
  std::size_t size, at = 0;
  bool more() const { return at < size; }
  uint8_t next() { return at < size ? data[at++] : 0; }
  std::string word() {
    std::string w;
    for (std::size_t n = next() % kMaxWord; n > 0 && more(); --n) {
      const char c = static_cast<char>(next());
      if (c != '\0' && c != '/') w += c;  // argv holds no zero byte; no path leads out
    }
    return w;
  }
  std::string value(ArgKind kind) {
    if (kind == ArgKind::Text) return word();
    return kFiles[next() % kFileCount];
  }
};

// A run bounded in time: a Ctrl-C as if typed, every 20 ms of processor
// time, stops any training within a step. (libFuzzer's own timeout has the
// real-time timer.)
void on_alarm(int) { note_interrupt(); }

void bound_runs(bool on) {
  itimerval t{};
  if (on) t.it_value.tv_usec = t.it_interval.tv_usec = 20000;
  setitimer(ITIMER_VIRTUAL, &t, nullptr);
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const std::string samples = BREVILON_SOURCE_DIR "/samples/";
  for (const char* name : {"xor.net", "letters.net", "xor.dbf", "letters.dbf", "xor.csv"})
    seed_files[name] = fuzzing::read_file(samples + name);
  seed_files["xor.json"] = fuzzing::read_file(BREVILON_SOURCE_DIR "/fuzz/corpus/net_json/xor.json");
  seed_files["out.net"] = seed_files["out.dbf"] = "keep me";
  work_dir = fuzzing::work_directory("command_line_fuzz");
  // The commands' output goes nowhere; "-" reads an empty standard input.
  null_fd = open("/dev/null", O_RDWR | O_CLOEXEC);
  dup2(null_fd, STDIN_FILENO);
  dup2(null_fd, STDOUT_FILENO);
  // Their messages go nowhere either, but a sanitizer's report still shows.
  stderr_fd = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
  __sanitizer_set_report_fd(reinterpret_cast<void*>(static_cast<intptr_t>(stderr_fd)));
  struct sigaction sa {};
  sa.sa_handler = on_alarm;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  sigaction(SIGVTALRM, &sa, nullptr);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fresh_directory();
  Input in{data, size};
  const uint8_t pick = in.next();
  const bool train = (pick & 1) == 0;
  const ProgramSpec& program = train ? train_program() : dbf_program();
  const CommandSpec& command = program.commands[(pick >> 1) % program.commands.size()];
  std::vector<std::string> args;
  const std::string name = command.name;
  args.push_back(name.substr(0, name.find(' ')));
  if (name.find(' ') != std::string::npos) args.push_back(name.substr(name.find(' ') + 1));
  while (in.more() && args.size() < kMaxArgs) {
    const uint8_t how = in.next();
    switch (how % 4) {
      case 0: {  // an operand, of the kind the entry has there
        const std::size_t k = (how >> 2) % (command.operands.size() + 1);
        args.push_back(k < command.operands.size() ? in.value(command.operands[k].kind) : in.word());
        break;
      }
      case 1:
      case 2: {  // an option of the command, with its value
        if (command.options.empty()) break;
        const OptionSpec& o = command.options[(how >> 2) % command.options.size()];
        args.push_back(o.name);
        if (o.value != nullptr) args.push_back(in.value(o.kind));
        break;
      }
      default: args.push_back(in.word());  // anything: an unknown option, "--", "-h"
    }
  }

  struct sigaction interrupt_before {};
  sigaction(SIGINT, nullptr, &interrupt_before);
  std::fflush(stderr);
  dup2(null_fd, STDERR_FILENO);
  bound_runs(true);
  const int status = train ? train_command_line(args) : dbf_command_line(args);
  bound_runs(false);
  dup2(stderr_fd, STDERR_FILENO);
  sigaction(SIGINT, &interrupt_before, nullptr);

  if (status != 0 && status != 1 && status != 2 && status != 130)
    fuzzing::finding("a status no command gives");
  if (status == 2 && !directory_unchanged()) fuzzing::finding("a refused command line changed a file");
  return 0;
}
