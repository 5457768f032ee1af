/*
 * Turns finished runs into CSV lines and reads such lines back, so that runs can be ranked and the
 * whole table written again. result_line_of and read_results both yield a ResultLine, which keeps
 * the text of the line beside the one number it is judged by; results_csv sorts by run and writes
 * that text unchanged. Writer and reader agree only through the column order of results_header, so
 * a column added there must be added in results_line too, and one near the end also shifts the
 * counts from the end.
 */
#include "tools/brevilon-train/train_sweep_results.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>

#include "tools/brevilon-train/train_args.h"

namespace {
// Without a precision, to_chars gives the fewest digits that read back to the same double, in any
// locale. No double needs 64 characters, so r.ec is not looked at.
std::string shortest(double v) {
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

// Where the judged columns are, counted from the end: the last pass error
// and the validation error (BEP lines end with the accuracy and seconds,
// Kohonen lines with the topographic error and seconds).
std::size_t last_error_from_end(Paradigm) { return 4; }
std::size_t validation_from_end(Paradigm) { return 3; }
}  // namespace

std::string results_header(Paradigm paradigm) {
  return paradigm == Paradigm::Bep
             ? "run,seed,eta,gain,hidden,cycles,passes,first_error,last_error,val_mse,val_accuracy,seconds"
             : "run,seed,rows,cols,rate_scale,alpha,auto_pe_norm,cycles,passes,first_error,last_error,"
               "val_mean_distance,val_topographic_error,seconds";
}

std::string results_line(const RunResult& r) {
  std::string line = std::to_string(r.run);
  // The settings must fill exactly the columns from seed to passes, 6 for BEP and 8 for Kohonen,
  // or read_results rejects the line.
  for (const std::string& s : r.settings) line += "," + s;
  line += "," + shortest(r.first_error) + "," + shortest(r.last_error);
  // An empty cell, not 0, marks a run without validation; read_results falls back to last_error on
  // it.
  line += "," + (r.validated ? shortest(r.validation_error) : std::string());
  // BEP lines carry the accuracy column, empty where there is none.
  if (r.paradigm == Paradigm::Bep) line += "," + (r.has_accuracy ? shortest(r.accuracy) : std::string());
  // Kohonen lines carry the topographic error of the validation table.
  if (r.paradigm == Paradigm::Koh)
    line += "," + (r.validated ? shortest(r.topographic_error) : std::string());
  char secs[32];
  std::snprintf(secs, sizeof secs, "%.3f", r.seconds);
  return line + "," + secs;
}

ResultLine result_line_of(const RunResult& r) {
  return {r.run, r.validated ? r.validation_error : r.last_error, results_line(r)};
}

std::vector<ResultLine> read_results(const std::string& csv, Paradigm paradigm, const std::string& where) {
  std::vector<ResultLine> lines;
  std::size_t at = 0;
  bool header = true;
  const std::size_t columns = split_text(results_header(paradigm), ',').size();
  while (at < csv.size()) {
    std::size_t end = csv.find('\n', at);
    if (end == std::string::npos) end = csv.size();
    const std::string line = csv.substr(at, end - at);
    at = end + 1;
    if (header) {
      if (line != results_header(paradigm))
        throw BadInput(where + ": not the results of a sweep of this kind of net");
      header = false;
      continue;
    }
    const std::vector<std::string> f = split_text(line, ',');
    if (f.size() != columns)
      throw BadInput(where + ": a line of " + std::to_string(f.size()) + " columns: " + line);
    ResultLine r;
    r.text = line;
    r.run = parse_int(f[0], where + ": run", 0, 1'000'000);
    // For BEP's 12 columns this is f[9], val_mse, and the fallback below is f[8], last_error.
    const std::string& val = f[f.size() - validation_from_end(paradigm)];
    const std::string& judged = val.empty() ? f[f.size() - last_error_from_end(paradigm)] : val;
    r.judged = std::strtod(judged.c_str(), nullptr);
    lines.push_back(std::move(r));
  }
  if (header) throw BadInput(where + ": empty, not the results of a sweep");
  return lines;
}

bool better(const ResultLine& a, const ResultLine& b) {
  // NaN is settled before any comparison, since every < with it is false and the order would no
  // longer be consistent.
  const bool a_nan = std::isnan(a.judged), b_nan = std::isnan(b.judged);
  if (a_nan != b_nan) return b_nan;
  if (!a_nan && a.judged != b.judged) return a.judged < b.judged;
  return a.run < b.run;
}

std::string results_csv(std::vector<ResultLine> lines, Paradigm paradigm) {
  std::sort(lines.begin(), lines.end(),
            [](const ResultLine& a, const ResultLine& b) { return a.run < b.run; });
  std::string csv = results_header(paradigm) + "\n";
  for (const ResultLine& l : lines) csv += l.text + "\n";
  return csv;
}
