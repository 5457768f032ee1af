// Writes dBASE III tables (version 0x03, no memo file): the header, the field
// descriptors, the 0x0D terminator, the records and the 0x1A end marker.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

constexpr int kDbfMaxFields = 128;
constexpr int kDbfMaxCharWidth = 254;
constexpr int kDbfMaxNumWidth = 19;
constexpr int kDbfMaxDecimals = 15;
constexpr int kDbfNameLen = 10;

struct DbfFieldDef {
  std::string name;  // at most 10 characters
  char type = 'C';   // 'C' text, left-aligned; 'N' number, right-aligned
  int length = 1;
  int decimals = 0;
};

// The date of the last update as the header stores it.
struct DbfDate {
  int year = 1900;
  int month = 1;
  int day = 1;
};

DbfDate dbf_today();
// "YYYYMMDD" to a date the header can hold (1900..2155); false otherwise.
bool dbf_parse_date(const std::string& text, DbfDate& date);

// The bytes of a whole table. Each record holds one text per field, no wider
// than the field; a blank text is an empty value. False, with a reason, when
// the fields or a value do not fit the layout.
bool dbf_build(const std::vector<DbfFieldDef>& fields,
               const std::vector<std::vector<std::string>>& records, DbfDate date,
               std::vector<uint8_t>& out, std::string& error);

// Writes the table with replace_file: on any failure whatever was at path is
// left as it was and nothing is left beside it.
bool dbf_write(const std::string& path, const std::vector<DbfFieldDef>& fields,
               const std::vector<std::vector<std::string>>& records, DbfDate date,
               std::string& error);

