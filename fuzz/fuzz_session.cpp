/*
 * Feeds fuzz targets their input and ends their runs. Input reaches the code under test as
 * scripted keys through the backend or as an in-memory stream, and a run ends by a ScriptEnd
 * exception or by an abort on a finding.
 */
#include "fuzz_session.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "shell/session.h"
#include "tui/screen.h"

namespace fuzzing {

namespace {
constexpr long kMaxLooks = 200000;
}

uint16_t FuzzBackend::peek_key() {
  // Looks count only while keys remain, which stops a loop that peeks without ever taking a key.
  if (keys.empty() || ++looks > kMaxLooks) throw platform::ScriptEnd{};
  return ScriptBackend::peek_key();
}

void fresh_session(FuzzBackend& backend) {
  // The backend goes in first, so the session starts on it.
  platform::set_backend(&backend);
  start_session(false);
  clear_screen(' ', Attr_Desktop);
  set_cursor(0, 25);
}

std::FILE* memory_file(const uint8_t* data, size_t size) {
  const int fd = memfd_create("fuzz", 0);
  if (fd < 0) return nullptr;
  // write may take only part of the bytes, so the loop resumes at done; size 0 yields an empty
  // file.
  for (size_t done = 0; done < size;) {
    const ssize_t n = write(fd, data + done, size - done);
    if (n <= 0) {
      close(fd);
      return nullptr;
    }
    done += static_cast<size_t>(n);
  }
  // Writing left the offset at the end, where a reader would find nothing.
  if (lseek(fd, 0, SEEK_SET) != 0) {
    close(fd);
    return nullptr;
  }
  std::FILE* stream = fdopen(fd, "rb");
  if (stream == nullptr) close(fd);
  return stream;
}

std::string read_file(const std::string& path) {
  std::string bytes;
  if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) bytes.append(buf, n);
    std::fclose(f);
  }
  return bytes;
}

void write_file(const std::string& path, const std::string& bytes) {
  if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
}

std::string work_directory(const char* who) {
  // Static, so the captureless exit handler can reach it.
  static std::string made;
  const char* tmp = std::getenv("TMPDIR");
  const std::string base = tmp != nullptr && tmp[0] != '\0' ? tmp : "/tmp";
  std::string templ = base + "/brevilon-fuzz-XXXXXX";
  if (mkdtemp(templ.data()) == nullptr || chdir(templ.c_str()) != 0) {
    std::fprintf(stderr, "%s: no work directory under %s: %s\n", who, base.c_str(), std::strerror(errno));
    std::exit(1);
  }
  made = templ;
  std::atexit([] {
    // With an error code, a failed removal does not throw out of the exit handler.
    std::error_code ec;
    std::filesystem::remove_all(made, ec);
  });
  return made;
}

void finding(const char* what) {
  std::fprintf(stderr, "finding: %s\n", what);
  std::abort();
}

}  // namespace fuzzing
