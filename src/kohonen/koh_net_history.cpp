/*
 * Keeps a bounded queue of map snapshots, oldest at the front, each with the number of passes the
 * error history held at that moment. Undo takes from the back, so repeated calls step further into
 * the past.
 */
#include "kohonen/koh_net_history.h"

#include <deque>
#include <memory>

#include "kohonen/koh_session.h"

PassErrors koh_pass_errors(true);

namespace {
struct Kept {
  // Has blocks of its own, as a plain KohNet copy would share the session's weights and change
  // with them.
  OwnedKohNet map;
  std::size_t passes = 0;
};

std::deque<std::unique_ptr<Kept>>& kept() {
  static std::deque<std::unique_ptr<Kept>> maps;
  return maps;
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
  koh_copy_map(k->map.net(), koh_net);
  k->passes = koh_pass_errors.passes();
  maps.push_back(std::move(k));
}

bool koh_undo() {
  auto& maps = kept();
  if (maps.empty()) return false;
  koh_copy_map(koh_net, maps.back()->map.net());
  koh_pass_errors.truncate(maps.back()->passes);
  maps.pop_back();
  return true;
}

std::size_t koh_undo_levels() { return kept().size(); }

void koh_forget_past() {
  kept().clear();
  koh_pass_errors.clear();
}
