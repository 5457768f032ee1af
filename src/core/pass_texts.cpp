/*
 * Formats pass errors for two views, a fixed-width counter text and a table with bars. RunFigures
 * keeps the last text made by run_figures, while history_lines takes its rows from pass_rows and
 * its numbers from error_text.
 */
#include "core/pass_texts.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/pass_errors.h"

std::string error_text(double error) {
  char text[32];
  // 99999.999999 just fills the 12 columns history_lines gives an error; 250000 reads 2.5000e+05.
  if (std::fabs(error) < 1e5)
    std::snprintf(text, sizeof text, "%.6f", error);
  else
    std::snprintf(text, sizeof text, "%.4e", error);
  return text;
}

std::string run_figures(int64_t pass, bool finished, double error) {
  char text[80];
  std::snprintf(text, sizeof text, "Pass %lld  Err -", static_cast<long long>(pass));
  // Six digits, or fewer where they would not fit.
  for (int digits = 6; finished && digits >= 1; digits -= 2) {
    // Tries 6, 4, then 2 digits: at pass 12345 an error of 0.123457 makes 24 characters, and
    // 0.1235 makes the 22 that fit.
    std::snprintf(text, sizeof text, "Pass %lld  Err %.*g", static_cast<long long>(pass), digits, error);
    if (std::strlen(text) <= kFiguresWidth) break;
  }
  std::string s = text;
  // Pads a short text and cuts one that two digits still leave too long.
  s.resize(kFiguresWidth, ' ');
  return s;
}

const std::string& RunFigures::text(int64_t pass, bool finished, double error) {
  // The empty test makes the first call build a text even when its values equal the initial ones.
  // The returned reference shows the new text after a later change.
  if (pass != pass_ || finished != finished_ || error != error_ || text_.empty()) {
    pass_ = pass;
    finished_ = finished;
    error_ = error;
    text_ = run_figures(pass, finished, error);
  }
  return text_;
}

std::vector<std::string> history_lines(const PassErrors& errors, const char* measure, std::size_t width,
                                       std::size_t rows) {
  constexpr std::size_t kHeading = 3;
  constexpr uint8_t kBlock = 219;  // a full block of code page 437
  std::vector<std::string> lines;
  const std::vector<double>& e = errors.errors();
  char text[128];
  std::snprintf(text, sizeof text, " %zu pass%s since the net was loaded", e.size(),
                e.size() == 1 ? "" : "es");
  lines.push_back(text);
  lines.push_back(std::string(" ") + measure);
  std::snprintf(text, sizeof text, " %7s %12s", "pass", "error");
  lines.push_back(text);
  if (e.empty() || rows <= kHeading) return lines;
  const std::vector<std::size_t> shown = pass_rows(e, rows - kHeading);
  const std::size_t best = best_pass(e);
  double largest = 0.0;
  // Taken over all passes, not just those shown, so no bar outgrows bar_room.
  for (double v : e) largest = v > largest ? v : largest;
  // " pass error " then the bar, then " best".
  const std::size_t bar_room = width > 28 ? width - 28 : 1;
  for (std::size_t i : shown) {
    std::snprintf(text, sizeof text, " %7zu %12s ", i + 1, error_text(e[i]).c_str());
    std::string line = text;
    // Rounded to whole blocks: with 52 columns, half the largest error draws 26.
    std::size_t bar = largest > 0.0
                          ? static_cast<std::size_t>(static_cast<double>(bar_room) * e[i] / largest + 0.5)
                          : 0;
    if (bar == 0 && e[i] > 0.0) bar = 1;
    line.append(bar, static_cast<char>(kBlock));
    if (i == best) {
      line.resize(22 + bar_room, ' ');
      line += " best";
    }
    lines.push_back(line);
  }
  return lines;
}
