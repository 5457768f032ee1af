// The error a BEP run measures: what --log writes for each pass and the
// simulator's error history and figures show.
#pragma once

#include "bep/bep_net.h"

// The squared output error of the forward step just made on the output
// layer, summed over the output PEs in use (their ID cells unmasked).
double bep_output_error(const BepNet& net);
