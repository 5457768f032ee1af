// The error of each pass and its texts: the sum or mean of a pass's items,
// the passes a history shows, the run figures and the history's lines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/pass_errors.h"
#include "core/pass_texts.h"

TEST(PassErrors, PassesAreSumsOrMeansOfTheirItemsAndTruncateForgetsLaterOnes) {
  PassErrors sums(false), means(true);
  for (PassErrors* p : {&sums, &means}) {
    p->add(1.0);
    p->add(2.0);
    p->end_pass();
    p->end_pass();  // a pass without items leaves no entry
    p->add(6.0);
    p->end_pass();
    p->add(5.0);  // under way
  }
  EXPECT_EQ(sums.errors(), (std::vector<double>{3.0, 6.0}));
  EXPECT_EQ(means.errors(), (std::vector<double>{1.5, 6.0}));
  sums.truncate(1);
  sums.end_pass();  // the pass under way went too
  EXPECT_EQ(sums.errors(), (std::vector<double>{3.0}));
  sums.truncate(5);
  EXPECT_EQ(sums.passes(), 1u);
}

TEST(PassRows, FirstLastEvenlyBetweenAndAlwaysTheBest) {
  struct Case {
    std::vector<double> errors;
    std::size_t rows;
    std::vector<std::size_t> shown;
  };
  const Case cases[] = {
      {{}, 5, {}},
      {{3, 2, 1}, 5, {0, 1, 2}},
      {{9, 8, 7, 6, 5, 4, 3, 2, 1}, 3, {0, 4, 8}},
      {{9, 8, 7, 6, 5, 4, 3, 2, 1, 0.5}, 4, {0, 3, 6, 9}},
      // The best pass (the first lowest, index 2) takes the nearest row
      // between the ends.
      {{9, 8, 0.5, 6, 5, 4, 3, 2, 0.5}, 3, {0, 2, 8}},
      {{9, 8, 7, 6, 5, 4, 3, 0.1, 9, 9, 9}, 4, {0, 3, 7, 10}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(pass_rows(c.errors, c.rows), c.shown) << c.errors.size() << " " << c.rows;
}

TEST(PassTexts, FiguresAreThePassAndTheLastFinishedPassesError) {
  EXPECT_EQ(run_figures(1, false, 0.0), "Pass 1  Err -         ");
  EXPECT_EQ(run_figures(27, true, 1.5298381), "Pass 27  Err 1.52984  ");
  EXPECT_EQ(run_figures(9999, true, 0.000123456789), "Pass 9999  Err 0.00012");
  EXPECT_EQ(run_figures(99999, true, 1234.56789), "Pass 99999  Err 1235  ");
  EXPECT_EQ(run_figures(1, true, 0.0).size(), static_cast<std::size_t>(kFiguresWidth));
  EXPECT_EQ(error_text(0.5), "0.500000");
  EXPECT_EQ(error_text(123456.0), "1.2346e+05");
}

TEST(PassTexts, HistoryLinesShowEachPassWithABarAndMarkTheBest) {
  PassErrors p(false);
  for (double e : {4.0, 1.0, 2.0}) {
    p.add(e);
    p.end_pass();
  }
  const std::vector<std::string> lines = history_lines(p, "sum per pass", 40, 10);
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[0], " 3 passes since the net was loaded");
  EXPECT_EQ(lines[1], " sum per pass");
  EXPECT_EQ(lines[2], "    pass        error");
  // 40 - 28 = 12 cells of bar for the largest error.
  EXPECT_EQ(lines[3], "       1     4.000000 " + std::string(12, '\xDB'));
  EXPECT_EQ(lines[4], "       2     1.000000 " + std::string(3, '\xDB') + std::string(9, ' ') + " best");
  EXPECT_EQ(lines[5], "       3     2.000000 " + std::string(6, '\xDB'));
  EXPECT_EQ(history_lines(PassErrors(true), "x", 40, 10).size(), 3u);
}
