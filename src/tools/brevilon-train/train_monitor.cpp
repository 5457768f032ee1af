/*
 * Watches a training run through an interrupt flag, a progress line on standard error and a log of
 * each pass's error. The signal handler only sets the flag, and the run polls it through
 * interrupted(). Progress counts units in tick() and enters check() only when enough have gone by,
 * while its batch line takes the latest error from the PassLog it was given. PassLog writes a CSV
 * row as a pass ends; write errors stay in the stream until finish(), which has to be called for
 * them to be reported.
 */
#include "tools/brevilon-train/train_monitor.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>

#include "core/replace_file.h"
#include "tools/brevilon-train/train_args.h"
#include "tools/companion/standard_input.h"

namespace {
// volatile sig_atomic_t is what a signal handler may portably write while the main flow reads it.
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

Progress::Progress(int64_t total, const char* unit, ProgressShow show)
    : total_(total),
      unit_(unit),
      terminal_(show == ProgressShow::Always ||
                (show == ProgressShow::Terminal && isatty(STDERR_FILENO) == 1)) {
  start_ = last_draw_ = std::chrono::steady_clock::now();
}

namespace {
std::string clock_text(double seconds) {
  // Rounds to the nearest second before splitting, so 59.6 gives "1:00" and not "0:60"; 3661 gives
  // "1:01:01".
  const long s = static_cast<long>(seconds + 0.5);
  char buf[32];
  if (s >= 3600)
    std::snprintf(buf, sizeof buf, "%ld:%02ld:%02ld", s / 3600, s / 60 % 60, s % 60);
  else
    std::snprintf(buf, sizeof buf, "%ld:%02ld", s / 60, s % 60);
  return buf;
}
}  // namespace

std::string Progress::batch_line(int64_t done, double seconds) const {
  // Rounds up, so a partial last pass counts: 25 units at 10 per pass make 3 passes. The pass
  // number is capped because at 30 of 30 units done / per_pass_ + 1 would give 4 of 3.
  const int64_t passes = per_pass_ > 0 ? (total_ + per_pass_ - 1) / per_pass_ : 0;
  const int64_t pass = per_pass_ > 0 ? std::min(passes, done / per_pass_ + 1) : 0;
  const double rate = seconds > 0 ? static_cast<double>(done) / seconds : 0;
  char line[160];
  std::snprintf(line, sizeof line, "pass %lld/%lld  %lld/%lld %s  %s elapsed  %s left",
                static_cast<long long>(pass), static_cast<long long>(passes), static_cast<long long>(done),
                static_cast<long long>(total_), unit_, clock_text(seconds).c_str(),
                rate > 0 ? clock_text(static_cast<double>(total_ - done) / rate).c_str() : "-");
  std::string text = line;
  if (log_ != nullptr && !log_->errors().empty()) {
    std::snprintf(line, sizeof line, "  error %.6g", log_->errors().back());
    text += line;
  }
  // One line of a terminal of 80 columns.
  if (text.size() > 79) text.resize(79);
  return text;
}

// Wipes the line when the object goes out of scope, also when an exception ends the run.
Progress::~Progress() { clear(); }

void Progress::check() {
  // The clock is read about every millisecond's worth of units.
  auto now = std::chrono::steady_clock::now();
  double since_start = std::chrono::duration<double>(now - start_).count();
  double rate = since_start > 0 ? static_cast<double>(done_) / since_start : 0;
  // Sets how many units tick() lets by before the next clock reading: at 50000 units a second that
  // is 50, and at 1000 or fewer it is 1. This comes before the terminal test, so a run that draws
  // nothing also keeps its clock readings rare.
  per_check_ = rate > 1000 ? static_cast<int64_t>(rate / 1000) : 1;
  next_check_ = done_ + per_check_;
  if (!terminal_) return;
  if (per_pass_ > 0) {
    if (std::chrono::duration<double>(now - last_draw_).count() < 0.1) return;
    last_draw_ = now;
    shown_ = true;
    // The carriage return redraws in place, and padding to 79 columns covers what a longer earlier
    // line left behind.
    std::fprintf(stderr, "\r%-79s", batch_line(done_, since_start).c_str());
    std::fflush(stderr);
    return;
  }
  if (since_start < 1.0) return;
  if (shown_ && std::chrono::duration<double>(now - last_draw_).count() < 0.2) return;
  last_draw_ = now;
  shown_ = true;
  int width = 30;
  // Integer division rounds down: 50 of 200 units fill 7 of the 30 places. A total of 0 shows a
  // full bar instead of dividing by zero.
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
  std::fprintf(stderr, "\r%79s\r", "");
  std::fflush(stderr);
  shown_ = false;
}

void PassLog::end_pass() {
  // The base class adds no pass when no item was measured, so comparing the counts keeps an empty
  // pass from repeating the previous row.
  const std::size_t before = passes();
  PassErrors::end_pass();
  if (stream_ != nullptr && passes() > before) write_row(passes(), errors().back());
}

void PassLog::write_row(std::size_t pass, double error) {
  std::fprintf(stream_, "%zu,%.9g\n", pass, error);
  std::fflush(stream_);
}

void PassLog::stream_to(const std::string& path) {
  if (is_standard_stream(path)) {
    stream_ = stdout;  // "-": standard output, which main closes
  } else {
    stream_ = std::fopen(path.c_str(), "w");
    if (stream_ == nullptr)
      throw WriteFailure(path + ": cannot be written: " + file_error_text(errno) + " (the log)");
  }
  stream_path_ = path;
  std::fputs("pass,error\n", stream_);
  std::fflush(stream_);
}

void PassLog::finish() {
  if (stream_ == nullptr) return;
  const bool ok = std::ferror(stream_) == 0 && std::fflush(stream_) == 0;
  // errno is saved here because fclose below may overwrite it; the message uses this value for a
  // write error and the later one for a failed close.
  const int err = errno;
  const bool standard = stream_ == stdout;
  const bool closed = standard || std::fclose(stream_) == 0;
  // Reset before the throw, so the destructor does not close the stream a second time and another
  // finish() does nothing.
  stream_ = nullptr;
  if (standard) std::clearerr(stdout);  // said here, not again when standard output closes
  if (!ok || !closed) {
    const std::string where = standard ? std::string("standard output") : stream_path_;
    throw WriteFailure("cannot write " + where + ": " + file_error_text(ok ? errno : err) + " (the log)");
  }
}

PassLog::~PassLog() {
  // Reached with an open stream only when finish() was not called, as when an exception unwinds
  // the run; a failed close goes unreported here.
  if (stream_ != nullptr && stream_ != stdout) std::fclose(stream_);
}

std::string PassLog::summary() const {
  char line[160];
  if (errors().empty()) return "no pass was made";
  std::snprintf(line, sizeof line, "error: first pass %.6g, last pass %.6g (%zu passes)", errors().front(),
                errors().back(), errors().size());
  return line;
}
