/*
 * Opens first and judges afterwards: the type is read from the descriptor, so the file checked is
 * the very file later read.
 */
#include "core/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "core/replace_file.h"

int open_regular_file(const char* path, std::string* why) {
  // Without O_NONBLOCK, opening a FIFO would block until a writer came.
  int fd = open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    if (why != nullptr) *why = file_error_text(errno);
    return -1;
  }
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    const bool dir = S_ISDIR(st.st_mode);
    close(fd);
    if (why != nullptr) *why = dir ? "it is a directory" : "it is not a regular file";
    // Set after close, which may itself change errno.
    errno = dir ? EISDIR : EINVAL;
    return -1;
  }
  // Reads of a regular file are whole again.
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

std::FILE* fopen_regular(const char* path, std::string* why) {
  int fd = open_regular_file(path, why);
  if (fd < 0) return nullptr;
  // On success the stream owns fd and fclose closes it; on failure fd must still be closed here.
  std::FILE* f = fdopen(fd, "rb");
  if (f == nullptr) {
    if (why != nullptr) *why = file_error_text(errno);
    close(fd);
  }
  return f;
}
