#include "netfiles/net_writers.h"

#include <string>

#include "bep/bep_session.h"
#include "core/replace_file.h"
#include "kohonen/koh_session.h"
#include "netfiles/net_encode.h"

int write_bep_file(const char* dir, const char* name) {
  return replace_file(std::string(dir) + name, bep_file_bytes(bep_net)) ? 1 : 0;
}

int write_koh_file(const char* dir, const char* name) {
  return replace_file(std::string(dir) + name, koh_file_bytes(koh_net)) ? 1 : 0;
}
