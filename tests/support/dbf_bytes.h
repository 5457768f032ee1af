// Test support: dBASE III tables built byte by byte.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace testing_support {

struct DbfFieldSpec {
  std::string name;
  char type;
  uint8_t length;
  uint8_t decimals = 0;
};

// A well-formed table: header, descriptors, terminator, the records (each
// the field texts back to back, after a blank deletion flag) and the end
// mark 0x1A. The header can then be spoilt with put_le16 and put_le32.
std::vector<uint8_t> dbf_bytes(const std::vector<DbfFieldSpec>& fields,
                               const std::vector<std::string>& records, uint8_t version = 0x03);
void put_le16(std::vector<uint8_t>& bytes, size_t at, uint16_t value);
void put_le32(std::vector<uint8_t>& bytes, size_t at, uint32_t value);

// Writes bytes into name in dir; returns the file's path.
std::string write_table(const TempDir& dir, const std::string& name, const std::vector<uint8_t>& bytes);

std::vector<uint8_t> read_file_bytes(const std::string& path);
// Records 1..count of one numeric field of width characters: each holds its
// own number, right-aligned.
std::vector<std::string> numbered_records(int count, int width);
// A table of tests/fixtures/dbase.
std::string dbase_fixture(const std::string& name);

}  // namespace testing_support
