// What the fuzz targets share: an unseen scripted screen and a fresh session
// for every input, so that one input never depends on the ones before it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/script_backend.h"

namespace fuzzing {

// Keys from the input; a run that only looks for keys ends where the
// script does, and any run ends after a bounded number of looks.
struct FuzzBackend : platform::ScriptBackend {
  long looks = 0;
  uint16_t peek_key() override;
};

// Installs backend and starts a session on it, as the program does.
void fresh_session(FuzzBackend& backend);

// The bytes as a file open for reading, in memory but with a descriptor of
// its own: the table reader reads records at their offsets through it.
// nullptr when the system refuses one.
std::FILE* memory_file(const uint8_t* data, size_t size);

// The whole content of a file, or "" when it cannot be read.
std::string read_file(const std::string& path);
// Makes bytes the whole content of path, where it can be written.
void write_file(const std::string& path, const std::string& bytes);

// A fresh directory for the target's files under $TMPDIR (else /tmp), made
// the current directory and removed at exit; fuzz/run.sh confines a target
// to that directory, so without it the target stops with who in its message.
std::string work_directory(const char* who);

// Stops the fuzzer with a report: a property of the code does not hold.
[[noreturn]] void finding(const char* what);

}  // namespace fuzzing
