// Start-up to the first drawn screen: the real program on a pseudo-terminal
// of 80 x 25, timed from the start of the process until the status line (the
// last row of the first frame) has been written; then Alt-X ends it.
// STARTUP_NET and STARTUP_TABLE name a net and a table to start with; the
// status line then names the table (STARTUP_SHOWN, as it shows it).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>

namespace {

std::string program_path() {
  char buf[4096];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return "brevilon";
  std::string self(buf, static_cast<size_t>(n));
  return self.substr(0, self.rfind('/') + 1) + "brevilon";
}

// Reads the terminal until text shows or timeout_ms passes.
bool read_until(int fd, const std::string& text, int timeout_ms, std::string* seen) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  char buf[8192];
  while (std::chrono::steady_clock::now() < deadline) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 50) <= 0) continue;
    ssize_t n = read(fd, buf, sizeof buf);
    if (n <= 0) return false;
    seen->append(buf, static_cast<size_t>(n));
    if (seen->find(text) != std::string::npos) return true;
  }
  return false;
}

void BM_StartupToFirstScreen(benchmark::State& state) {
  const std::string program = program_path();
  for (auto _ : state) {
    int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) {
      state.SkipWithError("no pseudo-terminal");
      return;
    }
    winsize ws{};
    ws.ws_row = 25;
    ws.ws_col = 80;
    const char* slave_name = ptsname(master);
    auto start = std::chrono::steady_clock::now();
    pid_t pid = fork();
    if (pid == 0) {
      setsid();
      int slave = open(slave_name, O_RDWR);
      ioctl(slave, TIOCSCTTY, 0);
      ioctl(slave, TIOCSWINSZ, &ws);
      dup2(slave, 0);
      dup2(slave, 1);
      dup2(slave, 2);
      if (slave > 2) close(slave);
      close(master);
      setenv("TERM", "xterm-256color", 1);
      setenv("LANG", "C.UTF-8", 1);
      unsetenv("NO_COLOR");
      const char* net = std::getenv("STARTUP_NET");
      const char* table = std::getenv("STARTUP_TABLE");
      if (net != nullptr && table != nullptr)
        execl(program.c_str(), program.c_str(), net, table, static_cast<char*>(nullptr));
      else
        execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    std::string seen;
    const char* shown = std::getenv("STARTUP_SHOWN");
    bool drawn = read_until(master, shown != nullptr ? shown : "Dbf-*.DBF", 5000, &seen);
    auto end = std::chrono::steady_clock::now();
    if (!drawn) {
      state.SkipWithError("the first screen did not come");
      kill(pid, SIGTERM);
    } else {
      state.SetIterationTime(std::chrono::duration<double>(end - start).count());
      ssize_t w = write(master, "\x1bx", 2);
      (void)w;
      read_until(master, "Version 1.1", 5000, &seen);
    }
    int status;
    waitpid(pid, &status, 0);
    close(master);
  }
}

BENCHMARK(BM_StartupToFirstScreen)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
