/*
 * Builds a minimal net file by patching a zeroed buffer at fixed offsets, and writes it to a
 * directory along with a two-record table and a plain text file.
 */
#include "support/load_fixtures.h"

#include <cstdint>
#include <cstring>

#include "support/dbf_bytes.h"

namespace testing_support {

namespace {
// Stores the low count bytes of value, lowest first; b must already reach that far.
void put_bytes(std::string& b, size_t at, uint32_t value, int count) {
  for (int i = 0; i < count; ++i) b[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}
}  // namespace

std::string tiny_bep_net(float eta) {
  std::string b(11994, '\0');
  std::memcpy(b.data(), "BEP v1.1", 8);
  // Copies the float's bits unconverted: 0.75 is 0x3F400000, stored as 00 00 40 3F.
  uint32_t bits;
  std::memcpy(&bits, &eta, sizeof bits);
  put_bytes(b, 11972, bits, 4);
  put_bytes(b, 11984, 3, 2);       // last_layer
  put_bytes(b, 11986, 0xFFFF, 2);  // step_layer -1: no sweep under way
  put_bytes(b, 11988, 1, 2);       // step_dir forward
  return b;
}

void write_load_fixtures(const TempDir& dir) {
  dir.write("xor.net", tiny_bep_net(0.75f));
  dir.write("notes.txt", "not a net, not a table");
  auto table = dbf_bytes({{"X1", 'N', 5, 2}, {"X2", 'N', 5, 2}, {"Y", 'N', 5, 2}},
                         {" 0.25 0.75 1.00", " 0.50 0.00 0.00"});
  dir.write("xor.DBF", std::string(table.begin(), table.end()));
}

}  // namespace testing_support
