#include "platform/platform.h"

#include <unistd.h>

#include <cstdio>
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

std::string current_dir() {
  // The system allocates as much as the directory needs: a working
  // directory is not limited to any fixed buffer.
  char* cwd = getcwd(nullptr, 0);
  if (cwd == nullptr) return {};
  std::string dir(cwd);
  std::free(cwd);
  return dir;
}

namespace {
std::vector<std::string> notes;
}

void add_exit_note(std::string_view line) { notes.emplace_back(line); }

const std::vector<std::string>& exit_notes() { return notes; }

void clear_exit_notes() { notes.clear(); }

void write_exit_notes() {
  for (const std::string& line : notes) std::fprintf(stderr, "%s\n", line.c_str());
  std::fflush(stderr);
}

}  // namespace platform
