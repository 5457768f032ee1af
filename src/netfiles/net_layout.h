// The byte layouts of the two net files: their tags and sizes. The file
// image is built by net_encode and read back by net_decode.
#pragma once

#include <cstddef>

#include "kohonen/koh_net.h"

constexpr int kTagSize = 8;
constexpr const char* kBepTag = "BEP v1.1";
constexpr const char* kBepOldTag = "BEP v1.0";
constexpr const char* kKohTag = "Koh v1.1";

constexpr std::size_t kBepFileSize = 11994;
constexpr std::size_t kKohFixedSize = 300;
constexpr std::size_t kKohPeSize = 94;
// The largest file either layout can hold: a Kohonen file of the full grid.
constexpr std::size_t kMaxNetFileSize = kKohFixedSize + kKohPeSize * kKohGridRows * kKohGridCols;
