/*
 * Builds dBASE III tables in memory and moves them to and from disk. The record and header lengths
 * are worked out from the field list first, because the header states them before the descriptors
 * and records that must agree with them. Tests can then overwrite single header numbers in the
 * finished bytes.
 */
#include "support/dbf_bytes.h"

#include <fstream>
#include <iterator>

namespace testing_support {

// Low byte first: 0x0102 is stored as 02 01. The bytes must already exist, as at() throws outside
// the vector instead of growing it.
void put_le16(std::vector<uint8_t>& bytes, size_t at, uint16_t value) {
  bytes.at(at) = static_cast<uint8_t>(value & 0xFF);
  bytes.at(at + 1) = static_cast<uint8_t>(value >> 8);
}

void put_le32(std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes.at(at + i) = static_cast<uint8_t>((value >> (8 * i)) & 0xFF);
}

std::vector<uint8_t> dbf_bytes(const std::vector<DbfFieldSpec>& fields,
                               const std::vector<std::string>& records, uint8_t version) {
  // The 1 is the deletion flag that precedes the field texts; three fields of 4 characters make
  // 13.
  size_t record_len = 1;
  for (const auto& f : fields) record_len += f.length;
  // The fixed part, 32 bytes for each descriptor and the 0x0D terminator: three fields make 32 +
  // 96 + 1 = 129.
  size_t header_len = 32 + 32 * fields.size() + 1;
  std::vector<uint8_t> b(32, 0);
  b[0] = version;
  // The year counts from 1900.
  b[1] = 124;  // 2024-05-17
  b[2] = 5;
  b[3] = 17;
  put_le32(b, 4, static_cast<uint32_t>(records.size()));
  put_le16(b, 8, static_cast<uint16_t>(header_len));
  put_le16(b, 10, static_cast<uint16_t>(record_len));
  for (const auto& f : fields) {
    std::vector<uint8_t> d(32, 0);
    // A shorter name keeps the zeros behind it; characters past the eleventh are dropped.
    for (size_t i = 0; i < f.name.size() && i < 11; ++i) d[i] = static_cast<uint8_t>(f.name[i]);
    d[11] = static_cast<uint8_t>(f.type);
    d[16] = f.length;
    d[17] = f.decimals;
    b.insert(b.end(), d.begin(), d.end());
  }
  b.push_back(0x0D);
  for (const auto& r : records) {
    b.push_back(' ');
    std::string text = r;
    // Pads a short record with blanks and cuts a long one, so the records keep the length given in
    // the header.
    text.resize(record_len - 1, ' ');
    b.insert(b.end(), text.begin(), text.end());
  }
  b.push_back(0x1A);
  return b;
}

std::string write_table(const TempDir& dir, const std::string& name, const std::vector<uint8_t>& bytes) {
  dir.write(name, std::string(bytes.begin(), bytes.end()));
  return dir.path() + name;
}

std::vector<uint8_t> read_file_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string dbase_fixture(const std::string& name) {
  return std::string(BREVILON_SOURCE_DIR) + "/tests/fixtures/dbase/" + name;
}

std::vector<std::string> numbered_records(int count, int width) {
  std::vector<std::string> records;
  records.reserve(static_cast<size_t>(count));
  for (int i = 1; i <= count; ++i) {
    std::string n = std::to_string(i);
    // width must hold the digits of count, since the subtraction is unsigned. For width 4, record
    // 12 is two blanks and "12".
    records.push_back(std::string(static_cast<size_t>(width) - n.size(), ' ') + n);
  }
  return records;
}

}  // namespace testing_support
