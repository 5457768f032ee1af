// Opening a file to read only when it is a regular one: a FIFO, a device or
// a directory typed as a file name must neither hold the program up nor be
// read as if it were a file.
#pragma once

#include <cstdio>
#include <string>

// A descriptor open for reading (close-on-exec), or -1 with why set: "it is
// not a regular file", "it is a directory", or the cause of a failed open.
// The open never waits for a writer or a device. A file whose save was cut
// short gets its old content back first (restore_cut_short_save), or is
// refused when that cannot be done.
int open_regular_file(const char* path, std::string* why = nullptr);

// The same as a stream ("rb").
std::FILE* fopen_regular(const char* path, std::string* why = nullptr);
