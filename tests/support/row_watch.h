// Test support for runs: what row 24 and the record number were at every
// key read, polls included, so a test can see a run's counters go by.
#pragma once

#include <string>
#include <vector>

namespace testing_support {

extern std::vector<std::string> seen_rows;
extern std::vector<int> seen_records;

// Installs the watch as the key reader's before-key hook, with empty lists.
void watch_key_reads();
// The values with repeats in a row dropped.
std::vector<int> changes(const std::vector<int>& seen);
std::vector<std::string> changes(const std::vector<std::string>& seen);
// True when some row 24 seen held text.
bool was_seen(const std::string& text);
// message padded with blanks to the 80 columns of a row.
std::string padded_row(const std::string& message);

}  // namespace testing_support
