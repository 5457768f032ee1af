// Kohonen > Parameters and Kohonen > Neighborhood.
#pragma once

#include <cstdint>

uint16_t koh_parameters();
uint16_t koh_neighborhood();

// A typed value stored as the dialogs store it, for callers that take the
// values from elsewhere (a command line).
int16_t koh_clamp_rows(long typed);           // 1..20
int16_t koh_clamp_cols(long typed);           // 1..49
int16_t koh_clamp_cycles(long typed);         // 1..999
int16_t koh_clamp_dbase_batches(long typed);  // 1..9999
float koh_limit_ratio(double typed);          // Rnd Ratio and Alpha: 0 .. 0.99998
float koh_limit_rate(double typed);           // a neighbourhood rate: -0.99999 .. 0.99999
