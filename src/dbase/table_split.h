// A table split in two: a test table of a share of the records and a
// training table of the rest, both in a seeded random order, optionally
// with each value of one field in the same proportion in both.
#pragma once

#include <cstdint>
#include <string>

struct SplitOptions {
  double test_share = 0.2;  // 0 < share < 1
  uint32_t seed = 1;
  std::string stratify;  // a field's name or number; empty for none
};

struct SplitReport {
  uint32_t train = 0, test = 0;
  uint32_t strata = 0;  // values of the stratifying field
};

// Every record of in_path goes to exactly one of train_path and test_path:
// of each stratum (the whole table without stratify) round(share x its
// records) to the test table, drawn by the seed. Both tables keep the
// header and the description of in_path. False, with the reason, on bad
// options or files; nothing is written then.
bool dbf_split(const std::string& in_path, const std::string& train_path, const std::string& test_path,
               const SplitOptions& options, SplitReport& report, std::string& error);
