#include "fuzz_session.h"

#include <cstdio>
#include <cstdlib>

#include "shell/session.h"
#include "tui/screen.h"

namespace fuzzing {

namespace {
constexpr long kMaxLooks = 200000;
}

uint16_t FuzzBackend::peek_key() {
  if (keys.empty() || ++looks > kMaxLooks) throw platform::ScriptEnd{};
  return ScriptBackend::peek_key();
}

void fresh_session(FuzzBackend& backend) {
  platform::set_backend(&backend);
  start_session(false);
  clear_screen(' ', Attr_Desktop);
  set_cursor(0, 25);
}

void finding(const char* what) {
  std::fprintf(stderr, "finding: %s\n", what);
  std::abort();
}

}  // namespace fuzzing
