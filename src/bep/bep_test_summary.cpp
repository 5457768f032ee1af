/*
 * Measures a net over a table without learning. bep_test_prepare settles the masks and lists the
 * rows in use; bep_test_present then loads each record, runs one forward sweep and adds up the
 * squared errors. Along the way ClassWatch counts answers under two readings of the targets,
 * one-of-N and 0/1, since which one holds is known only after the last record. The rows must come
 * from the same net that is presented.
 */
#include "bep/bep_test_summary.h"

#include "bep/bep_cells.h"
#include "bep/bep_engine.h"
#include "bep/bep_record_loader.h"
#include "bep/bep_runs.h"
#include "bep/bep_workspace_data.h"
#include "dbase/dbf_reader.h"
#include "dbase/field_assignment.h"
#include "dbase/table_pass.h"

namespace {
constexpr int kInCol = 1;
constexpr int kOutCol = 11;

// The classes as the records seen so far leave them open.
struct ClassWatch {
  // Both start true and can only be cleared, so one record that breaks a reading rules it out for
  // the whole table.
  bool one_of_n = true;
  bool zero_one = true;
  std::vector<long> one_of_n_matrix, zero_one_matrix;
  long one_of_n_right = 0, zero_one_right = 0, zero_one_judged = 0;
};
}  // namespace

// The mean is per record and target: a total of 4.0 over 50 records and 2 targets gives 0.04.
// Without either it is 0.
double BepTestSummary::mean_squared_error() const {
  if (presented == 0 || targets == 0) return 0.0;
  return total_error / (static_cast<double>(presented) * static_cast<double>(targets));
}

BepTestRows bep_test_prepare(BepNet& n, BepRunState& ws, bool predict) {
  bep_workspace_opening(n, ws);
  bep_workspace_refresh(n, ws, 0);
  BepTestRows rows;
  for (int i = 0; i < kBepRows; ++i) {
    if (n.cell_mask[i][kInCol] == 0) rows.in.push_back(i);
    if (n.cell_mask[i][id_col(n.last_layer)] == 0) {
      rows.out.push_back(i);
      rows.has_target.push_back(n.cell_mask[i][kOutCol] == 0);
    }
  }
  // Positions in out are kept, not net rows: with out {0, 2, 5} and has_target {true, false,
  // true}, targeted becomes {0, 2}, which stands for rows 0 and 5.
  for (std::size_t k = 0; k < rows.out.size(); ++k)
    if (rows.has_target[k] && !predict) rows.targeted.push_back(static_cast<int>(k));
  return rows;
}

BepTestSummary bep_test_present(BepNet& n, const BepTestRows& rows, DbfTable& table, BepTestRecordFn fn,
                                void* ctx, bool predict) {
  BepTestSummary s;
  // A prediction's targeted list is empty, so k is 0, the hook gets an error of 0 and no classes
  // are formed.
  const std::size_t k = rows.targeted.size();
  s.targets = k;
  ClassWatch w;
  w.one_of_n = k >= 2;
  w.one_of_n_matrix.assign(k * k, 0);
  w.zero_one_matrix.assign(4, 0);
  bool first = true;
  // The records' rows resolved once (a row whose field cannot feed it is
  // masked, at the first record), then the forward sweeps in one run. A
  // prediction loads no targets, so that their rows stay as the net has
  // them: its inputs are loaded row by row.
  BepRunLoads loads;
  BepRun run(n);
  each_table_record(table, [&](uint32_t r) {
    run.change([&](BepNet& net) {
      if (predict) {
        int16_t masks_before[kBepRows];
        for (int i = 0; i < kBepRows; ++i) masks_before[i] = net.cell_mask[i][kInCol];
        for (int i = 0; i < kBepRows; ++i)
          load_row(table, field_text(net.cell_text[i][kInCol]), net.cell_mask[i][kInCol], net.inputs[i].val);
        // The first record forces the re-commit; after that, only a record that changes an input
        // mask does.
        bool masked = first;
        for (int i = 0; i < kBepRows; ++i) masked = masked || masks_before[i] != net.cell_mask[i][kInCol];
        if (masked) bep_recommit_io_ids(net);
      } else {
        loads.load(net, table);
        // Loading the first record re-commits the In and Out IDs, as a load
        // that masks a row does.
        if (first) bep_recommit_io_ids(net);
      }
    });
    first = false;
    bep_respond_sweep(n, run);
    ++s.presented;
    double sq = 0.0;
    int ones = 0, actual = -1, predicted = -1;
    float best = 0.0f;
    for (std::size_t t = 0; t < k; ++t) {
      const int i = rows.out[static_cast<std::size_t>(rows.targeted[t])];
      const float target = n.targets[i].val, out = n.pes[i][n.last_layer].out;
      const double d = static_cast<double>(target) - out;
      sq += d * d;
      if (target == 1.0f)
        ++ones, actual = static_cast<int>(t);
      else if (target != 0.0f)
        w.one_of_n = w.zero_one = false;
      // The comparison is strict, so of equal outputs the first one names the class.
      if (predicted < 0 || out > best) best = out, predicted = static_cast<int>(t);
      // Counted even while one-of-N still holds, so the 0/1 figures are complete if a later record
      // breaks that reading. A target of 1 answered by 0.3 goes to index 1 * 2 + 0 = 2.
      if (w.zero_one) {
        const int said = out >= 0.5f ? 1 : 0, meant = target == 1.0f ? 1 : 0;
        ++w.zero_one_matrix[static_cast<std::size_t>(meant * 2 + said)];
        w.zero_one_right += said == meant;
        ++w.zero_one_judged;
      }
    }
    // Must come before the matrix is indexed: exactly one 1 guarantees that actual is no longer
    // -1.
    if (ones != 1) w.one_of_n = false;
    if (w.one_of_n) {
      ++w.one_of_n_matrix[static_cast<std::size_t>(actual) * k + static_cast<std::size_t>(predicted)];
      w.one_of_n_right += actual == predicted;
    }
    s.total_error += sq;
    if (fn != nullptr) fn(ctx, r, n, sq);
  });
  // Both flags may still be true when nothing was judged; returning here leaves classes at None.
  if (k == 0 || s.presented == 0) return s;
  // One-of-N targets also pass as 0/1, so the narrower reading is tried first.
  if (w.one_of_n) {
    s.classes = BepClasses::OneOfN;
    s.side = k;
    s.matrix = std::move(w.one_of_n_matrix);
    s.right = w.one_of_n_right;
    s.judged = s.presented;
  } else if (w.zero_one) {
    s.classes = BepClasses::ZeroOne;
    s.side = 2;
    s.matrix = std::move(w.zero_one_matrix);
    s.right = w.zero_one_right;
    s.judged = w.zero_one_judged;
  }
  return s;
}
