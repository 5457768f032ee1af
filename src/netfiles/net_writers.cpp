#include "netfiles/net_writers.h"

#include <string>

#include "bep/bep_session.h"
#include "core/replace_file.h"
#include "kohonen/koh_session.h"
#include "netfiles/net_encode.h"
#include "platform/platform.h"

namespace {
// The save dialog shows only "Cannot Write File."; why is said on standard
// error once the screen is given back ("the file system is full").
int write_net(const std::string& path, const std::string& bytes) {
  std::string error;
  if (replace_file(path, bytes, &error)) return 1;
  platform::add_exit_note("brevilon: Save Net: " + error);
  return 0;
}
}  // namespace

int write_bep_file(const char* dir, const char* name) {
  return write_net(std::string(dir) + name, bep_file_bytes(bep_net));
}

int write_koh_file(const char* dir, const char* name) {
  return write_net(std::string(dir) + name, koh_file_bytes(koh_net));
}
