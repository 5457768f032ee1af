// What the BEP menu and layer-bar commands do to a net, without a notice or
// a message: the commands (bep_commands) show theirs around these and ask
// the workspace to rebuild its cells, and brevilon-train calls them as they
// are. The Randomize operations draw from the generator they are given.
#pragma once

#include "bep/bep_net.h"
#include "core/random_unit.h"

// The unmasked inputs (column 0 mask) or targets (column 10 mask) mixed
// with random values by rnd_ratio, or scaled to unit length.
void bep_op_randomize_inputs(BepNet& net, RandomState& random);
void bep_op_randomize_targets(BepNet& net, RandomState& random);
void bep_op_normalize_inputs(BepNet& net);
void bep_op_normalize_targets(BepNet& net);

// Every PE of layer index 0..3; false, and nothing changes, when the layer
// is disabled.
bool bep_op_randomize_layer(BepNet& net, int layer, RandomState& random);
bool bep_op_normalize_layer(BepNet& net, int layer);
// The PEs of layer index 0..3 get the IDs "A".."V" (letters) or "1".."22",
// whether the layer is enabled or not.
void bep_op_layer_ids(BepNet& net, int layer, bool letters);

// What switching layer index 0..3 off or on came to.
enum class LayerToggle { FirstLayer, Enabled, CannotEnable, Disabled, CannotDisable };
// Only the highest enabled layer goes off, only the lowest disabled one
// comes on; last_layer follows. The step state is left alone.
LayerToggle bep_op_toggle_layer(BepNet& net, int layer);
// Whether the outcome changed the net.
bool layer_toggled(LayerToggle outcome);
// The message of each outcome, as the layer bar shows it.
const char* layer_toggle_message(LayerToggle outcome);

// Inputs, every enabled layer in turn, then targets.
void bep_op_randomize_all(BepNet& net, RandomState& random);
void bep_op_normalize_all(BepNet& net);
// Letters for the PEs of every layer; inputs and targets keep their IDs.
void bep_op_alphabet_ids(BepNet& net);
// Numbers for the inputs, the targets and the PEs of every layer.
void bep_op_number_ids(BepNet& net);
// The standard IDs: letters for the PEs, numbers for inputs and targets.
void bep_op_standard_ids(BepNet& net);
// A standard net from the defaults: Randomize All, Normalize All and the
// standard IDs, on the generator as it stands.
void bep_op_standard_net(BepNet& net, RandomState& random);
