/*
 * Holds the session's map and hands it to its setup calls.
 */
#include "kohonen/koh_session.h"

#include "core/app_state.h"

KohNet koh_net;

bool alloc_weight_blocks() { return koh_alloc_weight_blocks(koh_net); }

void koh_defaults() {
  app.db_record = 1;
  koh_net_defaults(koh_net);
}
