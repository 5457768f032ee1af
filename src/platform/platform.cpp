#include "platform/platform.h"

#include <unistd.h>

#include <cstdlib>

namespace platform {

std::array<uint8_t, kVideoBytes> video{};

namespace {
Backend* current_backend = nullptr;
}

void set_backend(Backend* b) { current_backend = b; }

Backend& backend() {
  if (current_backend == nullptr) std::abort();  // a program error, not a user's
  return *current_backend;
}

std::string_view current_dir(char* buf, int size) {
  if (size <= 0) return {};
  if (getcwd(buf, static_cast<size_t>(size)) == nullptr) {
    buf[0] = '\0';
    return {};
  }
  return std::string_view(buf);
}

}  // namespace platform
