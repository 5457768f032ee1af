/*
 * Forks a child to run the function and polls it every 5 ms until it ends or the deadline passes.
 * What the function changes in memory stays in the child; only its exit status comes back.
 */
#include "support/time_limit.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

namespace testing_support {

int within_seconds(int seconds, const std::function<int()>& fn) {
  pid_t pid = fork();
  // _exit keeps the child from running the parent's exit handlers.
  if (pid == 0) _exit(fn());
  if (pid < 0) return -1;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      // Collects the killed child, so no zombie stays behind.
      waitpid(pid, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace testing_support
