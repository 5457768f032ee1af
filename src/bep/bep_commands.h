// The BEP menu and layer-bar commands.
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
uint16_t bep_toggle_layer();
uint16_t bep_randomize_targets();
uint16_t bep_normalize_targets();
