#include "core/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "core/replace_file.h"
#include "core/save_leftovers.h"

int open_regular_file(const char* path, std::string* why) {
  // A file with several links whose save was cut short holds part of its
  // old content and part of the new until the copy of the old goes back.
  std::string cut_short;
  if (!restore_cut_short_save(path, &cut_short)) {
    if (why != nullptr) *why = cut_short;
    errno = EIO;
    return -1;
  }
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
