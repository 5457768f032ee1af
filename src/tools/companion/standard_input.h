// "-" for standard input: read whole, or kept as a file that can be read
// from its start again (a table is read by record, a CSV twice).
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

// Whether an operand or a value names standard input or output.
inline bool is_standard_stream(const std::string& path) { return path == "-"; }
// What a message calls the file: "standard input" for "-".
inline std::string stream_name(const std::string& path) {
  return is_standard_stream(path) ? "standard input" : path;
}

// The bytes of standard input, at most limit of them (the rest is left
// unread); BadInput when it cannot be read.
std::string read_standard_input(std::size_t limit);

// A descriptor, read from its start, on what standard input holds: standard
// input itself when it is a regular file read from its start, else a copy
// in an unnamed temporary file. BadInput when it cannot be read, a
// WriteFailure when the copy cannot be kept.
int standard_input_file();
// The same as a stream ("rb"), which the caller closes.
std::FILE* standard_input_stream();
