/*
 * Prints a loaded net to standard output as fixed-width text. show_net writes the tag and picks
 * show_bep or show_koh by the state's paradigm; the Kohonen side goes on to a shaded map of weight
 * distances and, when asked, a count of wins over the open table. That count comes last because it
 * runs the records through the net itself, so what is printed before it is the net as it was
 * loaded.
 */
#include "tools/brevilon-train/train_show.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "kohonen/koh_engine.h"
#include "kohonen/koh_record_loader.h"

namespace {
// Indexed by sig_range, 0 to 2; show_bep tests that range first and prints "(unknown)" for other
// values. The leading blank lines the first text up with the signed ones.
const char* const kRangeTexts[] = {" 0.0 to 1.0", "-1.0 to 1.0", "-0.5 to 0.5"};

std::string id_text(const IdText& id) {
  std::string s;
  // Stops at the first zero or at the array's end, so an ID that fills the array needs no closing
  // zero. The quotes make blanks in an ID visible.
  for (char c : id) {
    if (c == '\0') break;
    s += c;
  }
  return "\"" + s + "\"";
}

void show_bep(const BepNet& n) {
  std::printf("Parameters\n");
  std::printf(" Batch Cycle            %d\n", n.batch_cycle);
  std::printf(" Batch Dbase            %d\n", n.batch_dbase);
  std::printf(" Sigmoid                %8.5f\n", n.sig_gain);
  std::printf(" Eta                    %8.5f\n", n.eta);
  std::printf(" Rnd Ratio              %8.5f\n", n.rnd_ratio);
  std::printf(" Sigmoid Range          %s\n",
              n.sig_range >= 0 && n.sig_range <= 2 ? kRangeTexts[n.sig_range] : "(unknown)");
  std::printf(" Auto Layer Norm        %s\n", n.auto_norm == 1 ? "Yes" : "No");
  std::printf("\nLayers");
  for (int L = 0; L < kBepLayers; ++L) std::printf("  Layer%d %s", L + 1, n.layer_off[L] ? "off" : "on");
  std::printf("   (output layer: Layer%d)\n", n.last_layer + 1);
  std::printf("Step state: layer %d, direction %+d, at last %d, turned %d\n", n.step_layer, n.step_dir,
              n.step_at_last, n.step_turned);
  std::printf("\nrow  In ID  mask  value      Out ID  mask  value\n");
  for (int r = 0; r < kBepRows; ++r)
    std::printf("%3d  %-5s  %-4s  %8.5f   %-6s  %-4s  %8.5f\n", r, id_text(n.inputs[r].id).c_str(),
                n.cell_mask[r][1] ? "yes" : "no", n.inputs[r].val, id_text(n.targets[r].id).c_str(),
                n.cell_mask[r][11] ? "yes" : "no", n.targets[r].val);
  for (int L = 0; L < kBepLayers; ++L) {
    std::printf("\nLayer%d%s, selected PE %d; per PE: row, ID, masked, then weights 0..21\n", L + 1,
                n.layer_off[L] ? " (disabled)" : "", n.sel_row[id_col(L)]);
    for (int r = 0; r < kBepRows; ++r) {
      const BepPe& pe = n.pes[r][L];
      std::printf("%3d %-5s %-3s", r, id_text(pe.id).c_str(), n.cell_mask[r][id_col(L)] ? "yes" : "no");
      for (float w : pe.w) std::printf(" %8.5f", w);
      std::printf("\n");
    }
    // These masks have one entry per weight row and layer, not per PE, so they are listed once
    // below the layer's PEs.
    std::printf("    weight rows masked:");
    bool any = false;
    for (int j = 0; j < kBepRows; ++j)
      if (n.cell_mask[j][weight_col(L)]) {
        std::printf(" %d", j);
        any = true;
      }
    std::printf(any ? "\n" : " none\n");
  }
}

// Distance of two weight vectors over the unmasked lines.
double distance(const KohNet& net, const float* a, const float* b) {
  double s = 0.0;
  for (int k = 0; k < kKohLines; ++k) {
    if (net.masked[k]) continue;
    // The subtraction is done in double, so the difference is not rounded to a float first. With
    // every line masked the distance is 0.
    double d = static_cast<double>(a[k]) - b[k];
    s += d * d;
  }
  return std::sqrt(s);
}

// The U-matrix: each PE's mean distance to its neighbours above, below,
// left and right on the torus (each neighbour counted once, never itself).
void show_u_matrix(const KohNet& k) {
  const int rows = k.rows, cols = k.cols;
  std::vector<double> u(static_cast<std::size_t>(rows * cols), 0.0);
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) {
      // Adding rows or cols before the modulo keeps the index from going negative: in a map of 5
      // rows, the PE above row 0 is (0 + 5 - 1) % 5 = 4.
      const int cand[4][2] = {{(r + rows - 1) % rows, c},
                              {(r + 1) % rows, c},
                              {r, (c + cols - 1) % cols},
                              {r, (c + 1) % cols}};
      // Small maps make candidates coincide: with 2 rows, above and below are the same PE, and
      // with 1 row both are the PE itself. A 1 x 1 map has no neighbour left and gets 0 instead of
      // a division by zero.
      std::vector<std::pair<int, int>> seen;
      double sum = 0.0;
      for (auto& p : cand) {
        std::pair<int, int> q{p[0], p[1]};
        if ((q.first == r && q.second == c) || std::find(seen.begin(), seen.end(), q) != seen.end()) continue;
        seen.push_back(q);
        sum += distance(k, k.grid[r][c].weights, k.grid[q.first][q.second].weights);
      }
      u[static_cast<std::size_t>(r * cols + c)] = seen.empty() ? 0.0 : sum / static_cast<double>(seen.size());
    }
  // The range of the finite distances: weights that are no numbers (a net
  // file can hold any bits) give distances that are none either.
  double lo = 0.0, hi = 0.0;
  // The first finite distance sets both ends. Starting from 0 instead would push a map whose
  // distances lie between 5 and 6 into the dark shades.
  bool any = false;
  for (double v : u) {
    if (!std::isfinite(v)) continue;
    lo = any ? std::min(lo, v) : v;
    hi = any ? std::max(hi, v) : v;
    any = true;
  }
  // Blank, light, medium and dark shade and the full block (code page 437
  // 32, 176, 177, 178, 219).
  const char* const shades[] = {" ", "\u2591", "\u2592", "\u2593", "\u2588"};
  std::printf("\nU-matrix (mean distance to the grid neighbours: blank %.5f .. full block %.5f)\n", lo, hi);
  for (int r = 0; r < rows; ++r) {
    std::printf("  ");
    for (int c = 0; c < cols; ++c) {
      const double v = u[static_cast<std::size_t>(r * cols + c)];
      // A distance beyond the finite ones shows as the full block.
      const double t = !std::isfinite(v) ? 4.0 : hi > lo ? (v - lo) / (hi - lo) * 4.0 + 0.5 : 0.0;
      // The 0.5 rounds to the nearest shade when the cast cuts the fraction: the lowest distance
      // gives 0.5 and a blank, one halfway gives 2.5 and the medium shade, the highest gives 4.5
      // and is clamped to 4. When the finite distances are all equal they show as blanks.
      std::printf("%s", shades[static_cast<int>(std::clamp(std::isfinite(t) ? t : 4.0, 0.0, 4.0))]);
    }
    std::printf("\n");
  }
}

// Runs the records, numbered from 1, through the net and counts the PE that koh_respond leaves in
// winner_row and winner_col. Each record adds one hit, so the counts sum to the number of records.
// It moves state.record and overwrites the net's inputs.
void show_hits(TrainState& state) {
  KohNet& k = state.koh.net();
  std::vector<long> hits(static_cast<std::size_t>(k.rows * k.cols), 0);
  int32_t records = table_record_count(state.table);
  for (int32_t i = 1; i <= records; ++i) {
    state.record = i;
    if (table_read_record(state.cursor())) koh_load_record(k, state.table);
    koh_respond(k);
    ++hits[static_cast<std::size_t>(k.winner_row * k.cols + k.winner_col)];
  }
  // The largest count sets the column width: a most of 120 prints the counts three wide.
  // max_element needs a grid of at least one PE.
  long most = *std::max_element(hits.begin(), hits.end());
  int width = static_cast<int>(std::to_string(most).size());
  std::printf("\nHits over the %d records of the table (winner of each record)\n", records);
  for (int r = 0; r < k.rows; ++r) {
    std::printf(" ");
    for (int c = 0; c < k.cols; ++c)
      std::printf(" %*ld", width, hits[static_cast<std::size_t>(r * k.cols + c)]);
    std::printf("\n");
  }
}

void show_koh(TrainState& state, bool with_table) {
  const KohNet& k = state.koh.net();
  std::printf("Parameters\n");
  std::printf(" Max Rows             %d\n", k.rows);
  std::printf(" Max Cols             %d\n", k.cols);
  std::printf(" Cycle                %d\n", k.cycles);
  std::printf(" Dbase Bat            %d\n", k.dbase_batches);
  std::printf(" Rnd Ratio            %8.5f\n", k.rnd_ratio);
  std::printf(" Alpha                %8.5f\n", k.alpha);
  std::printf(" Auto PE Norm         %s\n", k.auto_pe_norm ? "Yes" : "No");
  std::printf("\nNeighborhood (radius %d)\n", koh_radius(k));
  std::printf(" Self                 %8.5f\n", k.neighborhood[0]);
  for (int i = 1; i < kKohRates; ++i) std::printf(" Square %-2d            %8.5f\n", i, k.neighborhood[i]);
  std::printf("\nline  ID     mask  value\n");
  for (int i = 0; i < kKohLines; ++i)
    std::printf("%3d   %-5s  %-4s  %8.5f\n", i, id_text(k.inputs[i].id).c_str(), k.masked[i] ? "yes" : "no",
                k.inputs[i].val);
  std::printf("\nGrid in use: %d x %d; per PE: row, column, winner, response, then weights 0..21\n", k.rows,
              k.cols);
  for (int r = 0; r < k.rows; ++r)
    for (int c = 0; c < k.cols; ++c) {
      const KohPe& pe = k.grid[r][c];
      std::printf("%3d %3d %d %8.5f", r, c, pe.winner, pe.response);
      for (int line = 0; line < kKohLines; ++line) std::printf(" %8.5f", pe.weights[line]);
      std::printf("\n");
    }
  show_u_matrix(k);
  if (with_table) show_hits(state);
}
}  // namespace

// with_table has no effect on a BEP net.
void show_net(TrainState& state, const std::string& tag, bool with_table) {
  const Paradigm paradigm = state.paradigm;
  std::printf("Tag \"%s\": %s net\n\n", tag.c_str(),
              paradigm == Paradigm::Bep ? "Back Error Propagation" : "Kohonen");
  if (paradigm == Paradigm::Bep)
    show_bep(state.bep);
  else
    show_koh(state, with_table);
}
