// A Kohonen map: its input vector, rates, parameters and PE grid.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "core/io_cell.h"

constexpr int kKohLines = 22;
constexpr int kKohGridRows = 22;
constexpr int kKohGridCols = 50;
constexpr int kKohRates = 19;

struct KohPe {
  int16_t winner = 0;
  float response = 0.0f;
  float* weights = nullptr;  // a block of kKohLines floats the map's owner provides
};

// A copy of the record shares the weight blocks of the original.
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

// One weight block for every PE of the storage that lacks one, each
// allocated apart; false when memory ran out (blocks already allocated stay).
bool koh_alloc_weight_blocks(KohNet& net);
// The map as it is when the program starts: every field zero, the weight
// blocks kept and zeroed.
void koh_clear_net(KohNet& net);
// The map as the defaults leave it (the simulator's koh_defaults adds the
// record number).
void koh_net_defaults(KohNet& net);
// Every field of from into to, the weights copied into to's own blocks (a
// PE without a block in either keeps to's).
void koh_copy_map(KohNet& to, const KohNet& from);

// A map with weight blocks of its own, for a program that holds maps apart
// from the simulator's. It starts as koh_clear_net leaves a map; a copy
// copies the weights into blocks of its own.
class OwnedKohNet {
 public:
  OwnedKohNet();
  OwnedKohNet(const OwnedKohNet& other);
  OwnedKohNet& operator=(const OwnedKohNet& other);

  KohNet& net() { return net_; }
  const KohNet& net() const { return net_; }

 private:
  std::unique_ptr<float[]> blocks_;
  KohNet net_;
};
