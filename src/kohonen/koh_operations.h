// What the Kohonen menu commands do to a map, without a notice or a
// message: the commands (koh_commands) show theirs around these, and
// brevilon-train calls them as they are.
#pragma once

#include "core/random_unit.h"
#include "kohonen/koh_net.h"

// The unmasked inputs, then the unmasked weights of every PE of the grid
// in use (row-major), mixed with values of random by rnd_ratio.
void koh_op_randomize_all(KohNet& net, RandomState& random);
// The inputs and every PE of the grid in use scaled to unit length.
void koh_op_normalize_all(KohNet& net);
