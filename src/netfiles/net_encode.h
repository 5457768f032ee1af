// A net's file image built in memory, field by field.
#pragma once

#include <string>

#include "bep/bep_net.h"
#include "kohonen/koh_net.h"

// The file image of a net, tag first.
std::string bep_file_bytes(const BepNet& net);
// Only the PEs inside rows x cols are stored.
std::string koh_file_bytes(const KohNet& net);
