/*
 * Reads standard input into a string up to a limit, or provides it as a descriptor or stream that
 * can be rewound. A regular file at its start is duplicated, other input is drained into an
 * unnamed temporary file. Reads go straight to the descriptor, so bytes already in stdio's buffer
 * are missed.
 */
#include "tools/companion/standard_input.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "core/replace_file.h"
#include "tools/companion/command_errors.h"

namespace {
std::string read_error(int err) { return "standard input cannot be read: " + file_error_text(err); }

// An unnamed file in the temporary directory, gone when it is closed.
int unnamed_temporary_file() {
  const char* dir = std::getenv("TMPDIR");
  const std::string where = dir != nullptr && *dir != '\0' ? dir : "/tmp";
#ifdef O_TMPFILE
  const int fd = open(where.c_str(), O_TMPFILE | O_RDWR | O_EXCL | O_CLOEXEC, 0600);
  // Another way is tried just for errors that mean the system or directory does not support
  // O_TMPFILE; others go to the caller in errno.
  if (fd >= 0 || (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)) return fd;
#endif
  std::string name = where + "/brevilon-stdin-XXXXXX";
  const int named = mkostemp(name.data(), O_CLOEXEC);
  if (named >= 0) unlink(name.c_str());
  return named;
}
}  // namespace

std::string read_standard_input(std::size_t limit) {
  std::string bytes;
  char buf[65536];
  // A pipe may return fewer bytes than asked, hence the loop.
  while (bytes.size() < limit) {
    const ssize_t n = read(STDIN_FILENO, buf, std::min(sizeof buf, limit - bytes.size()));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw BadInput(read_error(errno));
    if (n == 0) break;
    bytes.append(buf, static_cast<std::size_t>(n));
  }
  return bytes;
}

int standard_input_file() {
  struct stat st;
  if (fstat(STDIN_FILENO, &st) != 0) throw BadInput(read_error(errno));
  if (S_ISREG(st.st_mode) && lseek(STDIN_FILENO, 0, SEEK_CUR) == 0) {
    // The duplicate shares its offset with standard input, so reading one moves both.
    const int fd = fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 0);
    if (fd < 0) throw BadInput(read_error(errno));
    return fd;
  }
  const int copy = unnamed_temporary_file();
  if (copy < 0)
    throw WriteFailure("standard input cannot be kept in a temporary file: " + file_error_text(errno));
  char buf[65536];
  for (;;) {
    const ssize_t n = read(STDIN_FILENO, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      // Saved because close may change errno.
      const int err = errno;
      close(copy);
      throw BadInput(read_error(err));
    }
    if (n == 0) break;
    if (!write_all(copy, buf, static_cast<std::size_t>(n))) {
      const int err = errno;
      close(copy);
      throw WriteFailure("standard input cannot be kept in a temporary file: " + file_error_text(err));
    }
  }
  // The copy's offset stands at its end after writing.
  lseek(copy, 0, SEEK_SET);
  return copy;
}

std::FILE* standard_input_stream() {
  const int fd = standard_input_file();
  std::FILE* stream = fdopen(fd, "rb");
  if (stream != nullptr) return stream;
  const int err = errno;
  close(fd);
  throw BadInput(read_error(err));
}
