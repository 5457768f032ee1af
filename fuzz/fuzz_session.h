// What the fuzz targets share: an unseen scripted screen and a fresh session
// for every input, so that one input never depends on the ones before it.
#pragma once

#include <cstddef>
#include <cstdint>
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

// Stops the fuzzer with a report: a property of the code does not hold.
[[noreturn]] void finding(const char* what);

}  // namespace fuzzing
