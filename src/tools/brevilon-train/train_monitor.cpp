#include "tools/brevilon-train/train_monitor.h"

#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "core/replace_file.h"
#include "tools/brevilon-train/train_args.h"
#include "tools/companion/standard_input.h"

namespace {
volatile std::sig_atomic_t interrupt_seen = 0;

void on_interrupt(int) { interrupt_seen = 1; }
}  // namespace

void catch_interrupt() {
  interrupt_seen = 0;
  struct sigaction sa {};
  sa.sa_handler = on_interrupt;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESETHAND;  // the next Ctrl-C ends the program
  sigaction(SIGINT, &sa, nullptr);
}

bool interrupted() { return interrupt_seen != 0; }

void note_interrupt() { interrupt_seen = 1; }

Progress::Progress(int64_t total, const char* unit)
    : total_(total), unit_(unit), terminal_(isatty(STDERR_FILENO) == 1) {
  start_ = last_draw_ = std::chrono::steady_clock::now();
}

Progress::~Progress() { clear(); }

void Progress::check() {
  // The clock is read about every millisecond's worth of units.
  auto now = std::chrono::steady_clock::now();
  double since_start = std::chrono::duration<double>(now - start_).count();
  double rate = since_start > 0 ? static_cast<double>(done_) / since_start : 0;
  per_check_ = rate > 1000 ? static_cast<int64_t>(rate / 1000) : 1;
  next_check_ = done_ + per_check_;
  if (!terminal_ || since_start < 1.0) return;
  if (shown_ && std::chrono::duration<double>(now - last_draw_).count() < 0.2) return;
  last_draw_ = now;
  shown_ = true;
  int width = 30;
  int filled = total_ > 0 ? static_cast<int>(width * done_ / total_) : width;
  std::string bar(static_cast<std::size_t>(filled), '#');
  bar.resize(static_cast<std::size_t>(width), '.');
  double left = rate > 0 ? static_cast<double>(total_ - done_) / rate : 0;
  long secs = static_cast<long>(left + 0.5);
  std::fprintf(stderr, "\r[%s] %lld/%lld %s  %.0f/s  %ld:%02ld left ", bar.c_str(),
               static_cast<long long>(done_), static_cast<long long>(total_), unit_, rate, secs / 60,
               secs % 60);
  std::fflush(stderr);
}

void Progress::clear() {
  if (!shown_) return;
  std::fprintf(stderr, "\r%78s\r", "");
  std::fflush(stderr);
  shown_ = false;
}

void PassLog::end_pass() {
  if (items_ == 0) return;
  errors_.push_back(mean_ ? sum_ / static_cast<double>(items_) : sum_);
  sum_ = 0.0;
  items_ = 0;
}

void PassLog::write_csv(const std::string& path) const {
  std::string csv = "pass,error\n";
  char row[64];
  for (std::size_t i = 0; i < errors_.size(); ++i) {
    std::snprintf(row, sizeof row, "%zu,%.9g\n", i + 1, errors_[i]);
    csv += row;
  }
  if (is_standard_stream(path)) {
    errno = 0;
    if (std::fwrite(csv.data(), 1, csv.size(), stdout) != csv.size() || std::fflush(stdout) != 0) {
      const int err = errno;
      std::clearerr(stdout);
      throw WriteFailure("cannot write standard output: " + file_error_text(err) + " (the log)");
    }
    return;
  }
  std::string error;
  if (!replace_file(path, csv, &error)) throw WriteFailure(error + " (the log)");
}

std::string PassLog::summary() const {
  char line[160];
  if (errors_.empty()) return "no pass was made";
  std::snprintf(line, sizeof line, "error: first pass %.6g, last pass %.6g (%zu passes)", errors_.front(),
                errors_.back(), errors_.size());
  return line;
}
