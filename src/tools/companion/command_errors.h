// What ends a companion command before its work is done, and the exit
// status each gives.
#pragma once

#include <stdexcept>

// Bad input of any kind: one line on standard error, exit status 2, and
// nothing written.
constexpr int kBadInputStatus = 2;
struct BadInput : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// A mistake in the command line itself (an unknown option, an operand
// missing or one too many): the line also says where the usage is.
struct UsageError : BadInput {
  using BadInput::BadInput;
};

// A write that failed once the command was under way (a full file system,
// standard output closed): one line, exit status 1.
constexpr int kWriteFailedStatus = 1;
struct WriteFailure : std::runtime_error {
  using std::runtime_error::runtime_error;
};
