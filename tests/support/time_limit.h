// Test support: runs a piece of a test in a child process with a time limit,
// for the cases that would hang the test if the code under test blocked.
#pragma once

#include <functional>

namespace testing_support {

// fn's return value as the child's exit status (0..255), or -1 when the
// child had to be killed after seconds or died of a signal.
int within_seconds(int seconds, const std::function<int()>& fn);

}  // namespace testing_support
