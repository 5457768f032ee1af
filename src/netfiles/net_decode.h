// A file's bytes read back into the nets, field by field.
#pragma once

#include <cstddef>
#include <cstdint>

// Which net the first 8 bytes announce.
enum class NetKind { None, Bep, Koh };
NetKind net_kind(const uint8_t* data, std::size_t size);

struct BepNet;
struct KohNet;

// Reads a file image of a BEP (or Kohonen) net into net, through a copy that
// is committed only when the file is acceptable; a file that ends early
// leaves the fields beyond its end as they were. False, with net unchanged,
// for any other file.
bool bep_net_from_bytes(const uint8_t* data, std::size_t size, BepNet& net);
bool koh_net_from_bytes(const uint8_t* data, std::size_t size, KohNet& net);

// Reads a file image into the session's net its tag names, as above, and
// sets `paradigm` on success. Returns 1 when a net was read, else 0 with
// nothing changed. With show set, the loading notice is open while the net
// is taken over.
int load_net_bytes(const uint8_t* data, std::size_t size, int show);
