/*
 * Gives each fuzz input a new session on a scripted backend and its bytes as a stream, and turns a
 * broken property into an abort.
 */
#include "fuzz_session.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "shell/session.h"
#include "tui/screen.h"

namespace fuzzing {

namespace {
constexpr long kMaxLooks = 200000;
}

uint16_t FuzzBackend::peek_key() {
  // Look 200000 is still answered; the next one throws, which ends a loop that polls without
  // taking keys.
  if (keys.empty() || ++looks > kMaxLooks) throw platform::ScriptEnd{};
  return ScriptBackend::peek_key();
}

void fresh_session(FuzzBackend& backend) {
  platform::set_backend(&backend);
  start_session(false);
  clear_screen(' ', Attr_Desktop);
  set_cursor(0, 25);
}

std::FILE* memory_file(const uint8_t* data, size_t size) {
  const int fd = memfd_create("fuzz", 0);
  if (fd < 0) return nullptr;
  // write may take only part of the bytes, so the rest is offered again.
  for (size_t done = 0; done < size;) {
    const ssize_t n = write(fd, data + done, size - done);
    if (n <= 0) {
      close(fd);
      return nullptr;
    }
    done += static_cast<size_t>(n);
  }
  // Writing left the offset at the end; reading must start at 0.
  if (lseek(fd, 0, SEEK_SET) != 0) {
    close(fd);
    return nullptr;
  }
  std::FILE* stream = fdopen(fd, "rb");
  if (stream == nullptr) close(fd);
  return stream;
}

void finding(const char* what) {
  std::fprintf(stderr, "finding: %s\n", what);
  std::abort();
}

}  // namespace fuzzing
