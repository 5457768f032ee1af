#include "kohonen/koh_net_history.h"

#include <cstring>
#include <deque>
#include <memory>

#include "kohonen/koh_session.h"

PassErrors koh_pass_errors(true);

namespace {
struct Kept {
  OwnedKohNet map;
  std::size_t passes = 0;
};

std::deque<std::unique_ptr<Kept>>& kept() {
  static std::deque<std::unique_ptr<Kept>> maps;
  return maps;
}

// Every field of from into to, the weights into to's own blocks.
void copy_map(KohNet& to, const KohNet& from) {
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
}  // namespace

void koh_keep_for_undo() {
  auto& maps = kept();
  std::unique_ptr<Kept> k;
  if (maps.size() == kKohUndoLevels) {
    // The oldest map's blocks take the new one.
    k = std::move(maps.front());
    maps.pop_front();
  } else {
    k = std::make_unique<Kept>();
  }
  copy_map(k->map.net(), koh_net);
  k->passes = koh_pass_errors.passes();
  maps.push_back(std::move(k));
}

bool koh_undo() {
  auto& maps = kept();
  if (maps.empty()) return false;
  copy_map(koh_net, maps.back()->map.net());
  koh_pass_errors.truncate(maps.back()->passes);
  maps.pop_back();
  return true;
}

std::size_t koh_undo_levels() { return kept().size(); }

void koh_forget_past() {
  kept().clear();
  koh_pass_errors.clear();
}
