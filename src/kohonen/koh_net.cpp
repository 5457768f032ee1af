/*
 * Looks after the weight blocks that a map's PEs point to. Assigning one KohNet to another copies
 * those pointers, so clearing and copying both set the target's pointers aside, assign, then put
 * them back. OwnedKohNet relies on that copy and cuts one buffer into a block per PE.
 */
#include "kohonen/koh_net.h"

#include <cstdio>
#include <cstring>
#include <new>

namespace {
constexpr int kGridCells = kKohGridRows * kKohGridCols;
}

bool koh_alloc_weight_blocks(KohNet& net) {
  for (auto& row : net.grid)
    for (auto& pe : row) {
      if (pe.weights != nullptr) continue;  // allocated once for the whole run
      pe.weights = new (std::nothrow) float[kKohLines]();
      if (pe.weights == nullptr) return false;
    }
  return true;
}

void koh_clear_net(KohNet& net) {
  std::array<std::array<float*, kKohGridCols>, kKohGridRows> blocks;
  for (int r = 0; r < kKohGridRows; ++r)
    for (int c = 0; c < kKohGridCols; ++c) blocks[r][c] = net.grid[r][c].weights;
  // Nulls every weight pointer as well, so blocks is then the only record of them.
  net = KohNet{};
  for (int r = 0; r < kKohGridRows; ++r)
    for (int c = 0; c < kKohGridCols; ++c) {
      float* w = blocks[r][c];
      net.grid[r][c].weights = w;
      if (w != nullptr)
        for (int i = 0; i < kKohLines; ++i) w[i] = 0.0f;
    }
}

// Needs a block on every PE of the storage, since the weights are zeroed without a null check.
// Fields not set here, such as neighborhood, keep their values.
void koh_net_defaults(KohNet& k) {
  k.rows = 5;
  k.cols = 5;
  k.cursor_row = static_cast<int16_t>(k.rows / 2);
  k.cursor_col = static_cast<int16_t>(k.cols / 2);
  k.cycles = 1;
  k.dbase_batches = 1;
  k.rnd_ratio = 1.0f;
  k.alpha = 0.0f;
  k.winner_row = 0;
  k.winner_col = 0;
  k.vector_line = 0;
  char text[8];
  for (int i = 0; i < kKohLines; ++i) {
    k.inputs[i].val = 0.0f;
    std::snprintf(text, sizeof text, "%d", i + 1);
    set_text(k.inputs[i].id, text);
  }
  for (auto& row : k.grid)
    for (auto& pe : row) {
      pe.winner = 0;
      pe.response = 0.0f;
      for (int i = 0; i < kKohLines; ++i) pe.weights[i] = 0.0f;
    }
  k.masked.fill(0);
}

void koh_copy_map(KohNet& to, const KohNet& from) {
  std::array<std::array<float*, kKohGridCols>, kKohGridRows> blocks;
  for (int r = 0; r < kKohGridRows; ++r)
    for (int c = 0; c < kKohGridCols; ++c) blocks[r][c] = to.grid[r][c].weights;
  to = from;
  for (int r = 0; r < kKohGridRows; ++r)
    for (int c = 0; c < kKohGridCols; ++c) {
      to.grid[r][c].weights = blocks[r][c];
      if (blocks[r][c] != nullptr && from.grid[r][c].weights != nullptr)
        std::memcpy(blocks[r][c], from.grid[r][c].weights, sizeof(float) * kKohLines);
    }
}

OwnedKohNet::OwnedKohNet() : blocks_(new float[kGridCells * kKohLines]()) {
  // PE i takes the 22 floats from i * 22: i = 51 is row 1, column 1, from float 1122.
  for (int i = 0; i < kGridCells; ++i)
    net_.grid[i / kKohGridCols][i % kKohGridCols].weights = blocks_.get() + i * kKohLines;
}

// Delegating gives this object its own blocks before the copy fills them.
OwnedKohNet::OwnedKohNet(const OwnedKohNet& other) : OwnedKohNet() { *this = other; }

OwnedKohNet& OwnedKohNet::operator=(const OwnedKohNet& other) {
  if (this != &other) koh_copy_map(net_, other.net_);
  return *this;
}
