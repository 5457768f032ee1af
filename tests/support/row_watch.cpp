/*
 * Records the bottom screen row and the current record number each time the before-key hook runs.
 * The two lists are global and grow until watch_key_reads empties them, so a test installs the
 * watch, runs the program and then inspects them.
 */
#include "support/row_watch.h"

#include <algorithm>

#include "core/app_state.h"
#include "support/scripted.h"
#include "tui/screen.h"

namespace testing_support {

std::vector<std::string> seen_rows;
std::vector<int> seen_records;

namespace {
// Both lists grow together, so equal indices belong to the same key read.
void watch() {
  seen_rows.push_back(row_text(24));
  seen_records.push_back(app.db_record);
}

template <typename T>
std::vector<T> drop_repeats(const std::vector<T>& seen) {
  std::vector<T> out;
  for (const T& v : seen)
    if (out.empty() || out.back() != v) out.push_back(v);
  return out;
}
}  // namespace

void watch_key_reads() {
  seen_rows.clear();
  seen_records.clear();
  Before_Key_Hook = watch;
}

std::vector<int> changes(const std::vector<int>& seen) { return drop_repeats(seen); }
std::vector<std::string> changes(const std::vector<std::string>& seen) { return drop_repeats(seen); }

bool was_seen(const std::string& text) {
  return std::any_of(seen_rows.begin(), seen_rows.end(),
                     [&](const std::string& row) { return row.find(text) != std::string::npos; });
}

// message may have at most 80 characters, as the subtraction is unsigned.
std::string padded_row(const std::string& message) { return message + std::string(80 - message.size(), ' '); }

}  // namespace testing_support
