// The texts of the error of passes: the figures a run shows under
// --figures beside its counter on row 24 (the pass under way and the error
// of the last pass it finished), and the lines of the error history.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class PassErrors;

// How many cells the figures take on row 24.
constexpr int kFiguresWidth = 22;

// "Pass 12  Err 0.123457" (six digits), padded with blanks to
// kFiguresWidth characters; without a finished pass the error reads "-".
std::string run_figures(int64_t pass, bool finished, double error);
// run_figures made again only when what it shows changes: a run writes its
// figures at every presentation, and they change once a pass.
class RunFigures {
 public:
  const std::string& text(int64_t pass, bool finished, double error);

 private:
  int64_t pass_ = -1;
  bool finished_ = false;
  double error_ = 0.0;
  std::string text_;
};

// An error as the views show it: six decimals, or an exponent when large.
std::string error_text(double error);

// The lines of the error history of a net in a window width characters
// wide and rows high: a heading saying what is measured, then one line per
// pass shown (pass_rows) with its number, its error, a bar of its size
// against the largest error, and "best" at the lowest.
std::vector<std::string> history_lines(const PassErrors& errors, const char* measure, std::size_t width,
                                       std::size_t rows);
