// The BEP menu and layer-bar commands: each runs its operation
// (bep_operations) inside the busy notice and message it shows.
#pragma once

#include <cstdint>

uint16_t bep_randomize_all();
uint16_t bep_normalize_all();
uint16_t bep_ids_alpha();
uint16_t bep_ids_numbers();
uint16_t bep_randomize_inputs();
uint16_t bep_normalize_inputs();
uint16_t bep_randomize_layer();
uint16_t bep_normalize_layer();
uint16_t bep_layer_ids();
// Layer > Alphabet and Layer > Numbers: set layer_pick to their own item
// first, since a hot key runs an entry before the menu records the pick.
uint16_t bep_layer_alpha_ids();
uint16_t bep_layer_number_ids();
uint16_t bep_toggle_layer();
uint16_t bep_randomize_targets();
uint16_t bep_normalize_targets();
// Letters for the PEs of every layer, numbers for inputs and targets, with
// the menu words the ID commands leave; run by Standard: RNhB inside its
// own busy notice.
void bep_ids_standard();
