// BEP > Parameters.
#pragma once

#include <cstdint>

uint16_t bep_parameters();

// A typed value stored as the dialog stores it, for callers that take the
// values from elsewhere (a command line).
int16_t bep_clamp_batch_cycle(long typed);  // 1..999
int16_t bep_clamp_batch_dbase(long typed);  // 1..9999
float bep_limit_sig_gain(double typed);     // as typed
float bep_limit_eta(double typed);          // its absolute value
float bep_limit_rnd_ratio(double typed);    // its absolute value, at most 1.0
