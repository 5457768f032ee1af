// What a Kohonen map's organisation looks like, without drawing: the
// distance of the inputs to the winner, a test of the map over a table (the
// hits of each PE, the quantisation error, the labels of the records each
// PE wins) and the U-matrix. brevilon-train test prints them, the
// workspace's views show them.
#pragma once

#include <cstdint>
#include <vector>

#include "kohonen/koh_net.h"

struct DbfTable;

// The Euclidean distance between the inputs and the winner's weights over
// the unmasked lines: what a run logs for each presentation.
double koh_winner_distance(const KohNet& net);

struct KohTestSummary {
  int rows = 0;
  int cols = 0;
  uint32_t presented = 0;
  double total_distance = 0.0;
  std::vector<long> hits;    // rows * cols, row by row: the records each PE wins
  std::vector<char> labels;  // with a label field: per PE the commonest first letter, else ' '
  long apart = 0;            // records whose second-best PE is not next to the winner
  // The quantisation error: the mean distance to the winner.
  double mean_distance() const { return presented > 0 ? total_distance / presented : 0.0; }
  // The topographic error: the share of records whose second-best PE, by
  // the winner search's own rule, is not next to the winner on the grid
  // that wraps at its edges.
  double topographic_error() const { return presented > 0 ? static_cast<double>(apart) / presented : 0.0; }
  int pes_hit() const;
  long most_hits() const;
};

// After each record's winner search: the record's number, the map, the distance.
using KohTestRecordFn = void (*)(void* ctx, uint32_t record, const KohNet& net, double distance);

// Presents every record of table once without learning: each record loaded
// into net's inputs (rows the table cannot feed are masked), the winner
// searched. With label_field (1-based, a text field) the labels are
// counted too. The weights are only read; the inputs, masks, responses and
// winner of net are the last record's afterwards.
KohTestSummary koh_test_table(KohNet& net, DbfTable& table, int label_field = 0, KohTestRecordFn fn = nullptr,
                              void* ctx = nullptr);

// The hit count as a grid cell shows it: blank for none, 1 to 9, then "+".
char koh_hit_symbol(long hits);

// Per PE in use, row by row, the mean distance of its weights to those of
// its neighbours on the wrapped grid (the ring of Square 1), over the
// unmasked lines; 0 for a PE without neighbours.
std::vector<double> koh_u_matrix(const KohNet& net);
// Which of four shades a U-matrix value takes between the lowest and the
// highest of the map: 0 (closest to its neighbours) to 3 (farthest).
int koh_u_level(double value, double lowest, double highest);
