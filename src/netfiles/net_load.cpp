/*
 * Reads a file into memory, up to the largest layout's size, and hands the bytes to the decoder.
 */
#include "netfiles/net_load.h"

#include <cstdio>
#include <vector>

#include "core/regular_file.h"
#include "netfiles/net_decode.h"
#include "netfiles/net_layout.h"

int load_net(const char* path, int show) {
  std::FILE* f = fopen_regular(path);
  if (f == nullptr) return 0;
  // Nothing beyond the largest layout is ever read.
  static std::vector<uint8_t> buf(kMaxNetFileSize);
  // A longer file arrives cut to buf.size() bytes.
  std::size_t size = std::fread(buf.data(), 1, buf.size(), f);
  std::fclose(f);
  return load_net_bytes(buf.data(), size, show);
}
