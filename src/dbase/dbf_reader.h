// A reader of dBASE III tables: the header, the field descriptors, and one
// record at a time read from the file into a buffer; runs that step forward
// through the table read it ahead in blocks.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

constexpr int kDbfNameSize = 11;
constexpr uint8_t kDbfVersion = 0x03;
constexpr uint8_t kDbfVersionMemo = 0x83;

// Status codes of the reader.
constexpr int16_t kDbfOk = 0;
constexpr int16_t kDbfCannotOpen = 2;
constexpr int16_t kDbfNoMemory = 8;
constexpr int16_t kDbfNotTable = 11;
constexpr int16_t kDbfNoRecord = 105;

// The first 12 bytes of the file, decoded.
struct DbfHeader {
  uint8_t version = 0;
  std::array<uint8_t, 3> date{};  // year - 1900, month, day
  uint32_t records = 0;
  uint16_t header_len = 0;
  uint16_t record_len = 0;  // with the deletion flag
};

// One field descriptor; data is where the field starts in the record buffer.
struct DbfField {
  std::array<char, kDbfNameSize + 1> name{};  // as stored, always terminated
  char type = 0;
  uint16_t data = 0;
  uint8_t length = 0;
  uint8_t decimals = 0;
};

struct DbfTable {
  std::string path;  // whole: a path cut short would name another file
  std::FILE* stream = nullptr;
  uint32_t cur_rec = 0;
  int16_t state = 0;
  uint8_t nfields = 0;
  DbfHeader hdr;
  std::unique_ptr<DbfField[]> fields;
  std::unique_ptr<uint8_t[]> rec_buf;
  // The bytes of the record last read: rec_buf, or while reading ahead its
  // place in the block, so that no record is copied out of it.
  const uint8_t* record = nullptr;
  // Read-ahead: while on, records after the last one read come from a block
  // read with one system call. Off, every record read goes to the file.
  bool read_ahead = false;
  std::unique_ptr<uint8_t[]> block;
  uint32_t block_capacity = 0;  // records the block holds
  uint32_t block_first = 0;     // number of its first record
  uint32_t block_count = 0;     // whole records in it now; 0 when empty
};

// The first 12 bytes of a file and one 32-byte field descriptor decoded,
// as every reader of a table takes them.
constexpr int kDbfHeaderBytes = 12;
constexpr int kDbfDescriptorBytes = 32;
// The header of a table without fields: 32 bytes and the terminator.
constexpr uint16_t kDbfMinHeaderLen = 33;
DbfHeader dbf_decode_header(const uint8_t* raw);
DbfField dbf_decode_field(const uint8_t* raw);
// Whether the version byte and the date say dBASE III (with or without memo).
bool dbf_is_dbase3(const DbfHeader& h);
// The descriptors a header of header_len bytes has room for (0..255).
uint8_t dbf_field_count(const DbfHeader& h);

// Opens path: 0, 2 (cannot be opened), 11 (not a dBASE III table), 8 (no memory).
int16_t dbf_open(DbfTable& table);
// The same on a stream already open for reading; the table takes it over
// (and closes it when the open fails).
int16_t dbf_open_stream(DbfTable& table, std::FILE* stream);
// Reads record n (1-based) into the buffer (record then holds it): 0, or
// 105 when there is no record n.
int16_t dbf_read_record(DbfTable& table, uint32_t n);
// Turns read-ahead on or off; either way the block is emptied, so the next
// record read goes to the file. Without memory for the block it stays off.
void dbf_set_read_ahead(DbfTable& table, bool on);
// Read-ahead on while the object lasts, however the loop that reads ends
// (a hook may leave it by an exception).
class DbfReadAhead {
 public:
  explicit DbfReadAhead(DbfTable& table) : table_(table) { dbf_set_read_ahead(table_, true); }
  ~DbfReadAhead() { dbf_set_read_ahead(table_, false); }
  DbfReadAhead(const DbfReadAhead&) = delete;
  DbfReadAhead& operator=(const DbfReadAhead&) = delete;

 private:
  DbfTable& table_;
};
// Copies field i (1-based) of the buffered record into out, terminated, and
// returns its type letter; 0 and "" when there is no field i. out holds at
// least the field's length + 1 bytes.
char dbf_get_field(const DbfTable& table, int i, char* out);
// The bytes of field i (1-based) of the buffered record as stored, valid
// until the next read, with its type letter in type; empty and 0 when there
// is no field i.
std::string_view dbf_field_bytes(const DbfTable& table, int i, char& type);
// A field's bytes without the blanks that pad them.
std::string_view dbf_trimmed(std::string_view bytes);
// Releases the descriptors and the buffer and closes the file.
void dbf_close(DbfTable& table);
