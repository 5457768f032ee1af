/*
 * Trains one net once for each combination of the listed settings on several threads, and joins
 * the results of shards run apart. sweep_command checks the inputs, then gives run_all the run
 * numbers of its shard. Worker threads take runs from a shared counter, train a private copy of
 * the net in train_one and report to the Board, while the calling thread writes the Board's
 * results to the output folder. merge_command later reads the sweep.txt, results.csv and best.net
 * that the shards left.
 */
#include "tools/brevilon-train/train_sweep.h"

#include <unistd.h>

#include <atomic>
#include <charconv>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "core/regular_file.h"
#include "core/replace_file.h"
#include "kohonen/koh_engine.h"
#include "netfiles/net_encode.h"
#include "netfiles/net_layout.h"
#include "tools/brevilon-train/train_checks.h"
#include "tools/brevilon-train/train_files.h"
#include "tools/brevilon-train/train_monitor.h"
#include "tools/brevilon-train/train_sessions.h"
#include "tools/brevilon-train/train_settings.h"
#include "tools/brevilon-train/train_sweep_grid.h"
#include "tools/brevilon-train/train_sweep_results.h"
#include "tools/brevilon-train/train_test.h"

namespace fs = std::filesystem;

namespace {
constexpr int kInterrupted = 130;

void write_file(const std::string& path, const std::string& bytes) {
  std::string error;
  if (!replace_file(path, bytes, &error)) throw BadInput(error);
}

// OUTDIR is a new or an empty folder: a sweep never mixes its files with
// another's.
void check_out_dir(const std::string& dir) {
  // The error_code form reports a missing path as a status rather than an exception, and such a
  // path passes. is_empty gives false on an error, so a folder that cannot be read is refused too.
  std::error_code ec;
  const fs::file_status st = fs::status(dir, ec);
  if (!fs::exists(st)) return;
  if (!fs::is_directory(st)) throw BadInput(dir + ": is a file, not a folder for the sweep's results");
  if (!fs::is_empty(dir, ec))
    throw BadInput(dir + ": holds files already; a sweep writes into a new or empty folder");
}

void make_out_dir(const std::string& dir) {
  std::error_code ec;
  // create_directories also returns false for a folder that is there already, so the error code
  // alone tells a failure.
  fs::create_directories(dir, ec);
  if (ec) throw BadInput(dir + ": cannot be made: " + ec.message());
}

std::string in_dir(const std::string& dir, const std::string& name) {
  return dir.empty() || dir.back() == '/' ? dir + name : dir + "/" + name;
}

// Six digits keep the names in run order when sorted: runs count from 0 and a grid holds at most
// 1,000,000, so the last is run-999999.net. merge_command finds the kept nets by the same name.
std::string run_net_name(int64_t run) {
  char name[32];
  std::snprintf(name, sizeof name, "run-%06lld.net", static_cast<long long>(run));
  return name;
}

std::string text_of(float v) {
  char buf[64];
  // to_chars without a format writes the shortest text that reads back as the same float, so 0.1f
  // gives 0.1.
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

std::string net_bytes(const TrainState& s) {
  return s.paradigm == Paradigm::Bep ? bep_file_bytes(s.bep) : koh_file_bytes(s.koh.net());
}

// The settings columns of a run, as its net holds them after the settings.
std::vector<std::string> settings_columns(const TrainState& s, const SweepGrid& grid, int64_t run) {
  const std::vector<std::string> values = grid.values_of(run);
  // The seed, hidden and rate scale columns take the text of their list, and stay empty when the
  // option is not swept. The other columns come from the net and are filled either way.
  auto value_of = [&](const std::string& option) {
    for (std::size_t i = 0; i < grid.axes.size(); ++i)
      if (grid.axes[i].option == option) return values[i];
    return std::string();
  };
  if (s.paradigm == Paradigm::Bep) {
    const BepNet& n = s.bep;
    return {value_of("--seed"),
            text_of(n.eta),
            text_of(n.sig_gain),
            value_of("--hidden"),
            std::to_string(n.batch_cycle),
            std::to_string(n.batch_dbase)};
  }
  const KohNet& k = s.koh.net();
  return {value_of("--seed"),       std::to_string(k.rows),
          std::to_string(k.cols),   value_of("--rate-scale"),
          text_of(k.alpha),         std::to_string(k.auto_pe_norm),
          std::to_string(k.cycles), std::to_string(k.dbase_batches)};
}

// Filled by sweep_command and read without a lock by the workers, so it must not change once
// run_all starts. Runs load the net from net_image, not from the file, but open the tables by path
// each time; those files must stay unchanged until the sweep ends.
struct Sweep {
  std::string net_path, table_path, validate_path, out_dir;
  std::string net_image;
  Paradigm paradigm = Paradigm::Bep;
  SweepGrid grid;
  Shard shard;
  bool keep_all = false;
  int jobs = 1;
};

// The sweep's own description, the same in every shard but for its shard.
std::string description(const Sweep& sw, bool with_shard) {
  // merge_command compares this text character by character, so the shards of one sweep need the
  // same paths and lists, spelled alike: an eta of 0.1 and one of 0.10 count as different sweeps.
  // Jobs and --keep-all are left out and may differ. The shard line has to stay last, because the
  // merge cuts from there to the end.
  std::string d = "paradigm " + std::string(sw.paradigm == Paradigm::Bep ? "bep" : "kohonen") + "\n";
  d += "net " + sw.net_path + "\ntable " + sw.table_path + "\n";
  if (!sw.validate_path.empty()) d += "validate " + sw.validate_path + "\n";
  for (const SweepAxis& a : sw.grid.axes) {
    d += "list " + a.option;
    for (const std::string& v : a.values) d += " " + v;
    d += "\n";
  }
  d += "runs " + std::to_string(sw.grid.runs()) + "\n";
  if (with_shard && sw.shard.count > 1)
    d += "shard " + std::to_string(sw.shard.index) + "/" + std::to_string(sw.shard.count) + "\n";
  return d;
}

// One run, as batch would make it; none when a Ctrl-C stopped it.
std::optional<RunResult> train_one(const Sweep& sw, int64_t run, std::string& trained) {
  auto state = std::make_unique<TrainState>();
  load_net_image(*state, reinterpret_cast<const uint8_t*>(sw.net_image.data()), sw.net_image.size());
  open_table_file(*state, sw.table_path);
  apply_settings(*state, sw.grid.settings_of(run));
  RunResult r;
  r.paradigm = sw.paradigm;
  r.run = run;
  r.settings = settings_columns(*state, sw.grid, run);
  const auto start = std::chrono::steady_clock::now();
  PassLog log(sw.paradigm == Paradigm::Koh);
  const SessionResult session = batch_session(*state, log, ProgressShow::Never);
  r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // A stopped session returns before trained is filled, so a half-trained net yields no result.
  if (session.stopped) return std::nullopt;
  if (!log.errors().empty()) {
    r.first_error = log.errors().front();
    r.last_error = log.errors().back();
  }
  trained = net_bytes(*state);
  // Frees the trained state before the second one is made, so that a worker does not hold both
  // through the validation.
  state.reset();
  if (!sw.validate_path.empty()) {
    // As test on the saved net: the net loaded, the table opened.
    TrainState check;
    load_net_image(check, reinterpret_cast<const uint8_t*>(trained.data()), trained.size());
    open_table_file(check, sw.validate_path);
    const TestTotals t = test_totals(check);
    r.validated = t.has_error;
    r.validation_error = sw.paradigm == Paradigm::Bep ? t.mse : t.mean_distance;
    r.has_accuracy = t.has_accuracy;
    r.accuracy = t.accuracy;
    r.topographic_error = t.topographic_error;
  }
  return r;
}

// What the workers share: the finished runs, the best and its net. One
// thread writes them out, a few times a second and at the end, so that no
// worker waits for the disk; it takes from the board only the runs that
// finished since it last wrote, and keeps the rest itself.
class Board {
 public:
  // The line is built before the lock is taken, to hold up the other workers less. best_ and
  // best_net_ change under one lock, so they belong to the same run. trained is copied because the
  // worker goes on using its string.
  void finished(const RunResult& r, const std::string& trained) {
    ResultLine line = result_line_of(r);
    std::lock_guard<std::mutex> lock(m_);
    if (!best_ || better(line, *best_)) {
      best_ = line;
      best_net_ = trained;
      best_changed_ = true;
    }
    fresh_.push_back(std::move(line));
    ++done_;
    changed_.notify_all();
  }
  // results.csv with every finished run, and best.net when the best changed
  // (first, so that the results never name a best whose net is not there).
  // Only the writing thread calls it.
  void write_out(const Sweep& sw) {
    std::string best;
    bool write_best = false;
    {
      std::lock_guard<std::mutex> lock(m_);
      if (fresh_.empty()) return;
      for (ResultLine& line : fresh_) written_.push_back(std::move(line));
      fresh_.clear();
      write_best = best_changed_;
      // Moving the net out spares a copy under the lock. What is left in best_net_ is not to be
      // used until a better run refills it, and clearing best_changed_ keeps it from being written
      // meanwhile. The files are written after the lock is released, so a slow disk does not block
      // finished.
      if (write_best) best = std::move(best_net_);
      best_changed_ = false;
    }
    if (write_best) write_file(in_dir(sw.out_dir, "best.net"), best);
    write_file(in_dir(sw.out_dir, "results.csv"), results_csv(written_, sw.paradigm));
  }
  void failed(const std::string& why) {
    std::lock_guard<std::mutex> lock(m_);
    if (error_.empty()) error_ = why;
    changed_.notify_all();
  }
  std::string error() {
    std::lock_guard<std::mutex> lock(m_);
    return error_;
  }
  std::size_t done() {
    std::lock_guard<std::mutex> lock(m_);
    return done_;
  }
  std::optional<ResultLine> best() {
    std::lock_guard<std::mutex> lock(m_);
    return best_;
  }
  // Waits up to a tenth of a second for a run to finish.
  void wait_a_while() {
    std::unique_lock<std::mutex> lock(m_);
    // No condition is tested after waking, since the loop in run_all checks for itself. The time
    // limit is needed because a Ctrl-C does not notify, and it also keeps the seconds on the
    // progress line moving.
    changed_.wait_for(lock, std::chrono::milliseconds(100));
  }

 private:
  std::mutex m_;
  std::condition_variable changed_;
  std::vector<ResultLine> fresh_;  // finished since the last write_out
  std::size_t done_ = 0;
  std::optional<ResultLine> best_;
  std::string best_net_;
  bool best_changed_ = false;
  std::string error_;
  std::vector<ResultLine> written_;  // the writing thread's own: every run written out
};

// The line on a terminal: runs done of the shard's, the best so far.
void draw_progress(std::size_t done, std::size_t total, const std::optional<ResultLine>& best,
                   double seconds) {
  char line[160];
  int n = std::snprintf(line, sizeof line, "\rsweep: %zu of %zu runs, %.0f s", done, total, seconds);
  if (best)
    n += std::snprintf(line + n, sizeof line - static_cast<std::size_t>(n), ", best run %lld: %.6g",
                       static_cast<long long>(best->run), best->judged);
  // Pads and cuts to 79 characters, the carriage return included, so a shorter line covers the
  // rest of a longer one and does not wrap at 80 columns.
  std::fprintf(stderr, "%-79.79s", line);
  std::fflush(stderr);
}

void run_all(const Sweep& sw, const std::vector<int64_t>& runs, Board& board) {
  std::atomic<std::size_t> next{0};
  std::atomic<bool> stop{false};
  auto work = [&] {
    std::string trained;
    while (!stop && !interrupted()) {
      // The atomic increment hands each index to one worker. An index past the end finishes the
      // thread, so next may end up larger than runs.size().
      const std::size_t i = next++;
      if (i >= runs.size()) return;
      try {
        const std::optional<RunResult> r = train_one(sw, runs[i], trained);
        if (!r) continue;
        // The kept net is written before the run is reported, so results.csv does not list a run
        // whose net file is still to come.
        if (sw.keep_all) write_file(in_dir(sw.out_dir, run_net_name(r->run)), trained);
        board.finished(*r, trained);
      } catch (const std::exception& e) {
        // An exception leaving a thread would end the program, so it goes to the board instead.
        // The other workers see stop between runs and finish the one they are in.
        board.failed(e.what());
        stop = true;
      }
    }
  };
  const int jobs = std::max(1, std::min<int>(sw.jobs, static_cast<int>(runs.size())));
  std::vector<std::thread> threads;
  for (int j = 0; j < jobs; ++j) threads.emplace_back(work);
  const bool terminal = isatty(STDERR_FILENO) == 1;
  const auto start = std::chrono::steady_clock::now();
  auto written = start;
  bool drawn = false;
  try {
    while (board.done() < runs.size() && !stop && !interrupted()) {
      board.wait_a_while();
      const auto now = std::chrono::steady_clock::now();
      if (now - written >= std::chrono::milliseconds(500)) {
        board.write_out(sw);
        written = now;
      }
      if (!terminal) continue;
      draw_progress(board.done(), runs.size(), board.best(),
                    std::chrono::duration<double>(now - start).count());
      drawn = true;
    }
  } catch (const std::exception& e) {
    // A failed write must still reach the joins below, since destroying a std::thread that was not
    // joined ends the program.
    board.failed(e.what());
    stop = true;
  }
  for (auto& t : threads) t.join();
  if (drawn) std::fprintf(stderr, "\r%79s\r", "");
  // Picks up the runs that finished after the last timed write, after a Ctrl-C as well. The
  // workers are joined by now, so nothing more is added to the board. After an error this is
  // skipped and the folder keeps what was written before.
  if (board.error().empty()) board.write_out(sw);
}

void say_best(const Sweep& sw, const std::optional<ResultLine>& best) {
  if (!best) return;
  std::printf("best: run %lld, %s %.6g; %s\n", static_cast<long long>(best->run),
              sw.validate_path.empty() ? "last pass error" : "validation error", best->judged,
              in_dir(sw.out_dir, "best.net").c_str());
}
// Every value of every list applies to the net and leaves a net that can
// learn, each checked on its own: a hidden count past the net's layers, or
// rates scaled to nothing, are refused before the sweep starts.
void check_settings(const Sweep& sw) {
  for (const SweepAxis& axis : sw.grid.axes)
    for (const std::string& value : axis.values) {
      // Starts from the unchanged net for each value, so that one value cannot cover for another.
      // Values are tried singly, not in combination: lists of 20 and 5 take 25 trials, not 100.
      TrainState trial;
      load_net_image(trial, reinterpret_cast<const uint8_t*>(sw.net_image.data()), sw.net_image.size());
      RunSettings s;
      parse_setting(axis.option, value, s);
      apply_settings(trial, s);
      if (sw.paradigm == Paradigm::Koh && koh_radius(trial.koh.net()) == 0)
        throw BadInput(axis.option + " " + value +
                       " leaves the map no neighbourhood (its Self rate is 0), so it cannot learn");
    }
}
}  // namespace

int sweep_command(const TrainArgs& a) {
  if (a.positional.size() != 3) throw BadInput("sweep takes NET TABLE OUTDIR, then the lists of settings");
  Sweep sw;
  sw.net_path = a.positional[0];
  sw.table_path = a.positional[1];
  sw.out_dir = a.positional[2];
  if (a.has("--validate")) sw.validate_path = a.value("--validate");
  sw.keep_all = a.flags.count("--keep-all") != 0;
  // hardware_concurrency may return 0 when the count is unknown; one job is used then.
  const unsigned cores = std::thread::hardware_concurrency();
  sw.jobs = a.has("-j") ? static_cast<int>(parse_int(a.value("-j"), "-j", 1, 1024))
                        : static_cast<int>(cores ? cores : 1);
  if (a.has("--shard")) sw.shard = parse_shard(a.value("--shard"));

  // Everything is checked before anything is written.
  TrainState first;
  sw.paradigm = load_net_file(first, sw.net_path);
  sw.net_image = read_whole_file(sw.net_path, kMaxNetFileSize);
  sw.grid = sweep_grid(a, sw.paradigm);
  open_table_file(first, sw.table_path);
  check_table_feeds(first, sw.table_path, true);
  if (sw.paradigm == Paradigm::Bep) warn_targets_out_of_range(first, sw.table_path);
  if (!sw.validate_path.empty()) {
    TrainState check;
    load_net_file(check, sw.net_path);
    open_table_file(check, sw.validate_path);
    check_table_feeds(check, sw.validate_path, sw.paradigm == Paradigm::Bep);
  }
  if (sw.paradigm == Paradigm::Koh && koh_radius(first.koh.net()) == 0)
    throw BadInput(sw.net_path +
                   ": the Kohonen net has no neighbourhood defined (its Self rate is 0), so it cannot learn");
  check_settings(sw);
  check_out_dir(sw.out_dir);

  std::vector<int64_t> runs;
  // A shard's runs keep their numbers from the whole grid, which lets the merge detect duplicates
  // and find nets by name.
  for (int64_t run = 0; run < sw.grid.runs(); ++run)
    if (sw.shard.of(run)) runs.push_back(run);
  if (runs.empty())
    throw BadInput("shard " + a.value("--shard") + " holds none of the " + std::to_string(sw.grid.runs()) +
                   " runs");

  make_out_dir(sw.out_dir);
  write_file(in_dir(sw.out_dir, "sweep.txt"), description(sw, true));
  // The header is written at once, so a sweep stopped before its first result still leaves a
  // results file.
  write_file(in_dir(sw.out_dir, "results.csv"), results_header(sw.paradigm) + "\n");
  catch_interrupt();
  Board board;
  run_all(sw, runs, board);
  if (!board.error().empty()) throw BadInput(board.error());
  const std::size_t done = board.done();
  std::printf("sweep: %zu of %zu runs", done, runs.size());
  if (sw.shard.count > 1)
    std::printf(" (shard %lld/%lld of %lld runs)", static_cast<long long>(sw.shard.index),
                static_cast<long long>(sw.shard.count), static_cast<long long>(sw.grid.runs()));
  std::printf("; %s\n", in_dir(sw.out_dir, "results.csv").c_str());
  say_best(sw, board.best());
  // Errors have been thrown by now, so missing runs mean a Ctrl-C.
  if (done < runs.size()) {
    std::fprintf(stderr, "brevilon-train: interrupted after %zu of %zu runs; %s holds the finished ones\n",
                 done, runs.size(), sw.out_dir.c_str());
    return kInterrupted;
  }
  return 0;
}

// Reads and compares all the shards before it writes, so a mismatch leaves no output folder
// behind.
int merge_command(const TrainArgs& a) {
  if (a.positional.size() < 2) throw BadInput("sweep --merge takes OUTDIR, then the folders of the shards");
  const std::string out_dir = a.positional[0];
  std::string sweep_of;
  Paradigm paradigm = Paradigm::Bep;
  std::vector<ResultLine> lines;
  std::vector<std::string> line_dir;  // the shard folder of each line
  std::set<int64_t> seen;
  int64_t runs = 0;
  for (std::size_t i = 1; i < a.positional.size(); ++i) {
    const std::string& dir = a.positional[i];
    std::string d = read_whole_file(in_dir(dir, "sweep.txt"), 1u << 20);
    // The description without its shard line is the sweep's.
    const std::size_t shard_at = d.find("\nshard ");
    // The + 1 keeps the newline that ends the runs line: "runs 8" followed by "shard 0/2" is cut
    // to "runs 8" and its newline, the text description gives without a shard.
    if (shard_at != std::string::npos) d.erase(shard_at + 1);
    if (sweep_of.empty()) {
      sweep_of = d;
      paradigm = d.rfind("paradigm kohonen", 0) == 0 ? Paradigm::Koh : Paradigm::Bep;
      const std::size_t at = d.find("\nruns ");
      if (at != std::string::npos) runs = std::atoll(d.c_str() + at + 6);
    } else if (d != sweep_of) {
      throw BadInput(dir + ": the results of another sweep (its sweep.txt differs from " + a.positional[1] +
                     "'s)");
    }
    for (ResultLine& l : read_results(read_whole_file(in_dir(dir, "results.csv"), 1u << 30), paradigm,
                                      in_dir(dir, "results.csv"))) {
      if (!seen.insert(l.run).second)
        throw BadInput(dir + ": run " + std::to_string(l.run) + " is in two shards");
      lines.push_back(std::move(l));
      line_dir.push_back(dir);
    }
  }
  check_out_dir(out_dir);
  // lines.size() stands for no best yet, and stays so when the shards hold no finished run.
  std::size_t best = lines.size();
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (best == lines.size() || better(lines[i], lines[best])) best = i;
  std::string best_net;
  // The best run of all is also the best of its own shard, so its net is that shard's best.net.
  // Reading it here makes a missing file stop the merge before the folder is made.
  if (best < lines.size()) best_net = read_whole_file(in_dir(line_dir[best], "best.net"), kMaxNetFileSize);
  make_out_dir(out_dir);
  write_file(in_dir(out_dir, "sweep.txt"), sweep_of);
  write_file(in_dir(out_dir, "results.csv"), results_csv(lines, paradigm));
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string kept = in_dir(line_dir[i], run_net_name(lines[i].run));
    if (fs::exists(kept))
      write_file(in_dir(out_dir, run_net_name(lines[i].run)), read_whole_file(kept, kMaxNetFileSize));
  }
  if (!best_net.empty()) write_file(in_dir(out_dir, "best.net"), best_net);
  std::printf("sweep: %zu of %lld runs merged; %s\n", lines.size(), static_cast<long long>(runs),
              in_dir(out_dir, "results.csv").c_str());
  // Missing runs are reported but do not change the exit status.
  if (static_cast<int64_t>(lines.size()) < runs)
    std::fprintf(stderr, "brevilon-train: %lld runs of the sweep are in none of the shards\n",
                 static_cast<long long>(runs - static_cast<int64_t>(lines.size())));
  if (best < lines.size())
    std::printf("best: run %lld, judged %.6g; %s\n", static_cast<long long>(lines[best].run),
                lines[best].judged, in_dir(out_dir, "best.net").c_str());
  return 0;
}
