// What a BEP net answers over a table, presented once without learning:
// the rows in use, each record's squared error, and the totals with the
// classes the targets make. brevilon-train test prints it record by record,
// the workspace's test summary shows the totals.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "bep/bep_net.h"
#include "bep/bep_session.h"

struct DbfTable;

// The rows a test reads, as the workspace leaves them after loading record
// 1 and spreading the masks to the partner cells.
struct BepTestRows {
  std::vector<int> in, out;      // input rows in use; output PEs of the last layer in use
  std::vector<bool> has_target;  // per out row: its target row is fed
  std::vector<int> targeted;     // indexes into out of the rows with a target
};

// The classes the targets make. OneOfN: at least two targets, each 0 or 1,
// one 1 per record; the largest output names the class. ZeroOne: every
// target 0 or 1 otherwise (a single 0/1 target, say); each output names 1
// from 0.5 on, else 0.
enum class BepClasses { None, OneOfN, ZeroOne };

struct BepTestSummary {
  uint32_t presented = 0;
  double total_error = 0.0;  // squared errors summed over the records and targets
  std::size_t targets = 0;
  BepClasses classes = BepClasses::None;
  // The confusion matrix, [target * side + answer]: one-of-N classes, or
  // the two values 0 and 1.
  std::size_t side = 0;
  std::vector<long> matrix;
  long right = 0;   // answers that are the target's
  long judged = 0;  // records (one-of-N) or outputs (0/1) judged
  double mean_squared_error() const;
  double accuracy() const {
    return judged > 0 ? static_cast<double>(right) / static_cast<double>(judged) : 0.0;
  }
};

// Opens the workspace on net as a session would (ws its words) and gives
// the rows a test reads. A prediction tests no target: the table feeds none.
BepTestRows bep_test_prepare(BepNet& net, BepRunState& ws, bool predict = false);

// After each record's response: the record's number, the net, its squared
// error over the targets.
using BepTestRecordFn = void (*)(void* ctx, uint32_t record, const BepNet& net, double sq_error);

// Presents every record of table once to net, prepared by bep_test_prepare,
// with one forward sweep each and no learning; a prediction loads no
// targets. The weights stay as they are; the inputs, targets, masks and
// outputs are the last record's.
BepTestSummary bep_test_present(BepNet& net, const BepTestRows& rows, DbfTable& table,
                                BepTestRecordFn fn = nullptr, void* ctx = nullptr, bool predict = false);
