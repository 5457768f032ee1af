// The simulator's Kohonen map: the state of the session, which the shell
// and the workspace pass to everything below.
#pragma once

#include "kohonen/koh_net.h"

extern KohNet koh_net;

// The 1,100 weight blocks of the session's map, allocated once for the
// whole run; false when memory ran out (blocks already allocated stay).
bool alloc_weight_blocks();
// The record number of the table back to 1 and the session's map to its
// defaults.
void koh_defaults();
