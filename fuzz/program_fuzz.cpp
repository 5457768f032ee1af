// The whole program driven by keys, in process, on the scripted screen:
// every byte of the input is one key of a table of the keys the program
// knows, in a directory of its own holding the samples. The program may
// end only by its own Quit (status 0); any other end is a finding. The keys
// type any path into the save dialog, so the target runs only where it
// cannot write the root directory: confined by fuzz/run.sh (or
// tests/support/confine.sh), or as a user without that right.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "fuzz_session.h"
#include "platform/pc_keys.h"
#include "shell/startup.h"

namespace {

constexpr std::size_t kMaxKeys = 600;

const uint16_t kKeys[] = {key::Enter,
                          key::Esc,
                          key::Up,
                          key::Down,
                          key::Left,
                          key::Right,
                          key::Home,
                          key::End,
                          key::PgUp,
                          key::PgDn,
                          key::Tab,
                          key::Backspace,
                          key::Insert,
                          key::Delete,
                          key::CtrlLeft,
                          key::CtrlRight,
                          key::F1,
                          key::F2,
                          key::F3,
                          key::F4,
                          key::F5,
                          key::F6,
                          key::F7,
                          key::F8,
                          key::F9,
                          key::F10,
                          key::AltR,
                          key::AltN,
                          key::AltX,
                          ' ',
                          '.',
                          '-',
                          '0',
                          '1',
                          '2',
                          '5',
                          '9',
                          'a',
                          'b',
                          'c',
                          'd',
                          'e',
                          'f',
                          'k',
                          'l',
                          'm',
                          'n',
                          'o',
                          'p',
                          'q',
                          'r',
                          's',
                          't',
                          'x',
                          'y',
                          'z',
                          'A',
                          'B',
                          'D',
                          'K',
                          'N',
                          'Q',
                          'S',
                          'Y',
                          '*',
                          '?',
                          '/',
                          key::AltL,
                          key::AltA,
                          key::AltW,
                          key::AltM,
                          key::AltU,
                          key::AltK,
                          key::AltG,
                          platform::kNoKeyYet};
constexpr std::size_t kKeyCount = sizeof kKeys / sizeof kKeys[0];

std::string samples_dir;
std::string work_dir;
std::string sample_net, sample_dbf;

// The work directory as at the start: the two samples and nothing else.
void fresh_directory() {
  namespace fs = std::filesystem;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(work_dir, ec)) fs::remove_all(e.path(), ec);
  fuzzing::write_file(work_dir + "/xor.net", sample_net);
  fuzzing::write_file(work_dir + "/xor.dbf", sample_dbf);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  if (access("/", W_OK) == 0) {
    std::fprintf(stderr,
                 "program_fuzz: unconfined, the keys could save nets anywhere; run it through fuzz/run.sh "
                 "or tests/support/confine.sh\n");
    std::exit(1);
  }
  sample_net = fuzzing::read_file(BREVILON_SOURCE_DIR "/samples/xor.net");
  sample_dbf = fuzzing::read_file(BREVILON_SOURCE_DIR "/samples/xor.dbf");
  work_dir = fuzzing::work_directory("program_fuzz");
  // Oper Sys runs no shell on the scripted screen; saves land here.
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fresh_directory();
  fuzzing::FuzzBackend backend;
  fuzzing::fresh_session(backend);
  // The first byte: with the samples on the command line or without.
  const bool with_samples = size > 0 && (data[0] & 1);
  for (std::size_t i = 1; i < size && i <= kMaxKeys; ++i) backend.keys.push_back(kKeys[data[i] % kKeyCount]);
  std::vector<std::string> args = {"brevilon"};
  if (with_samples) {
    args.push_back("xor.net");
    args.push_back("xor.dbf");
  }
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  try {
    run_program(static_cast<int>(args.size()), argv.data());
  } catch (const platform::ScriptEnd&) {
  } catch (const platform::ProgramExit& e) {
    if (e.status != 0) {
      std::fprintf(stderr, "%s\n", backend.console.c_str());
      fuzzing::finding("the program ended with a fatal error");
    }
  }
  return 0;
}
