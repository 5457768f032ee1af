/*
 * Finds net-file fixtures under the source directory compiled into the tests and reads whole files
 * in binary mode, so that no byte is translated on the way.
 */
#include "support/net_bytes.h"

#include <fstream>
#include <iterator>

namespace testing_support {

std::string net_fixture_path(const std::string& name) {
  return std::string(BREVILON_SOURCE_DIR) + "/tests/fixtures/netfiles/" + name;
}

std::string net_fixture(const std::string& name) { return file_bytes(net_fixture_path(name)); }

std::string file_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace testing_support
