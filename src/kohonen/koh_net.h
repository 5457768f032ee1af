// The one Kohonen map: its input vector, rates, parameters and PE grid.
#pragma once

#include <array>
#include <cstdint>

#include "core/io_cell.h"

constexpr int kKohLines = 22;
constexpr int kKohGridRows = 22;
constexpr int kKohGridCols = 50;
constexpr int kKohRates = 19;

struct KohPe {
  int16_t winner = 0;
  float response = 0.0f;
  float* weights = nullptr;  // one of the blocks allocated at start-up
};

struct KohNet {
  // Stored in net files, in this order.
  std::array<IoCell, kKohLines> inputs{};
  std::array<int16_t, kKohLines> masked{};
  std::array<float, kKohRates> neighborhood{};
  int16_t rows = 0;
  int16_t cols = 0;
  int16_t cycles = 0;
  int16_t dbase_batches = 0;
  float rnd_ratio = 0.0f;
  float alpha = 0.0f;
  int16_t auto_pe_norm = 0;
  std::array<std::array<KohPe, kKohGridCols>, kKohGridRows> grid{};
  // Transient.
  int16_t cursor_row = 0;
  int16_t cursor_col = 0;
  int16_t winner_row = 0;
  int16_t winner_col = 0;
  int16_t vector_line = 0;
};

extern KohNet koh_net;

// The 1,100 weight blocks, allocated once for the whole run; false when
// memory ran out (blocks already allocated stay).
bool alloc_weight_blocks();
// The net as it is when the program starts: every field zero, the weight
// blocks kept and zeroed.
void koh_clear_net();
void koh_defaults();
