// Writes dBASE III tables (version 0x03, no memo file): the header, the field
// descriptors, the 0x0D terminator, the records and the 0x1A end marker.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "core/replace_file.h"

constexpr int kDbfMaxFields = 128;
constexpr int kDbfMaxCharWidth = 254;
constexpr int kDbfMaxNumWidth = 19;
constexpr int kDbfMaxDecimals = 15;
constexpr int kDbfNameLen = 10;

struct DbfFieldDef {
  std::string name;  // at most 10 characters
  char type = 'C';   // 'C' text, left-aligned; 'N' number, right-aligned; 'L' logical, 1 wide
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
bool dbf_build(const std::vector<DbfFieldDef>& fields, const std::vector<std::vector<std::string>>& records,
               DbfDate date, std::vector<uint8_t>& out, std::string& error);

// Writes the table to a new file beside path and renames it over path once
// every byte is written and the file is closed; on any failure the new file
// is removed and whatever was at path is left as it was.
bool dbf_write(const std::string& path, const std::vector<DbfFieldDef>& fields,
               const std::vector<std::vector<std::string>>& records, DbfDate date, std::string& error);

// A table written one record at a time, so that its records need not all be
// in memory: the header goes out first (the record count is known before),
// then each record, and the finish renames the new file over path. Until
// then path is untouched; a failed step removes the new file.
struct DbfStreamWriter {
  std::FILE* file = nullptr;
  std::string path;
  PendingReplace pending;  // the new file, until it is put in place
  std::vector<DbfFieldDef> fields;
  uint32_t records = 0;  // announced in the header
  uint32_t written = 0;
  std::vector<uint8_t> record;  // the bytes of the record being written
  long header_len = 0, record_len = 0;
  bool placed = false;  // some record was written at a place of its own
};

bool dbf_stream_begin(DbfStreamWriter& w, const std::string& path, const std::vector<DbfFieldDef>& fields,
                      uint32_t records, DbfDate date, std::string& error);
bool dbf_stream_record(DbfStreamWriter& w, const std::vector<std::string>& values, std::string& error);
// The same for the record of place slot (0-based) of the announced ones,
// for records that come in another order than they are stored: each place
// is written once.
bool dbf_stream_record_at(DbfStreamWriter& w, uint32_t slot, const std::vector<std::string>& values,
                          std::string& error);
// Writes the end marker, closes the file and renames it over path; false
// (with the new file removed) when fewer records came than announced.
bool dbf_stream_finish(DbfStreamWriter& w, std::string& error);
// Removes the new file; path stays as it was. Safe to call twice.
void dbf_stream_abort(DbfStreamWriter& w);
