// The byte layouts of the two net files: the whole file built in memory
// from a net, and a file's bytes read back into the nets.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "bep/bep_net.h"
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

// The file image of a net, tag first.
std::string bep_file_bytes(const BepNet& net);
// Only the PEs inside rows x cols are stored.
std::string koh_file_bytes(const KohNet& net);

// Which net the first 8 bytes announce.
enum class NetKind { None, Bep, Koh };
NetKind net_kind(const uint8_t* data, std::size_t size);

// Reads a file image into the net its tag names, through a copy that is
// committed only when the file is acceptable; a file that ends early leaves
// the fields beyond its end as they were. Sets `paradigm` on success.
// Returns 1 when a net was read, else 0 with nothing changed. With show set,
// the loading notice is open while the net is taken over.
int load_net_bytes(const uint8_t* data, std::size_t size, int show);
