/*
 * Keeps a stack of whole net copies, each with the pass count of its moment, so that undo sets
 * back the net and its error history together.
 */
#include "bep/bep_net_history.h"

#include <deque>

#include "bep/bep_session.h"

PassErrors bep_pass_errors(false);

namespace {
struct Kept {
  BepNet net;
  std::size_t passes;
};

std::deque<Kept>& kept() {
  static std::deque<Kept> nets;
  return nets;
}
}  // namespace

void bep_keep_for_undo() { bep_keep_for_undo(bep_net); }

void bep_keep_for_undo(const BepNet& before) {
  auto& nets = kept();
  // Dropping the oldest before adding holds the limit: a ninth command discards the first copy.
  if (nets.size() == kBepUndoLevels) nets.pop_front();
  nets.push_back({before, bep_pass_errors.passes()});
}

bool bep_undo() {
  auto& nets = kept();
  if (nets.empty()) return false;
  bep_net = nets.back().net;
  bep_pass_errors.truncate(nets.back().passes);
  nets.pop_back();
  return true;
}

std::size_t bep_undo_levels() { return kept().size(); }

void bep_forget_past() {
  kept().clear();
  bep_pass_errors.clear();
}
