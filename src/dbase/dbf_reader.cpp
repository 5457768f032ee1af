#include "dbase/dbf_reader.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

#include "core/le_bytes.h"
#include "core/regular_file.h"

DbfHeader dbf_decode_header(const uint8_t* raw) {
  DbfHeader h;
  h.version = raw[0];
  h.date = {raw[1], raw[2], raw[3]};
  h.records = get_le32(raw + 4);
  h.header_len = get_le_u16(raw + 8);
  h.record_len = get_le_u16(raw + 10);
  return h;
}

DbfField dbf_decode_field(const uint8_t* raw) {
  DbfField f;
  std::memcpy(f.name.data(), raw, kDbfNameSize);
  f.name[kDbfNameSize] = '\0';
  f.type = static_cast<char>(raw[11]);
  f.length = raw[16];
  f.decimals = raw[17];
  return f;
}

bool dbf_is_dbase3(const DbfHeader& h) {
  return (h.version == kDbfVersion || h.version == kDbfVersionMemo) && h.date[1] != 0;
}

uint8_t dbf_field_count(const DbfHeader& h) {
  return static_cast<uint8_t>(static_cast<uint16_t>(h.header_len - kDbfMinHeaderLen) / 32);
}

namespace {
constexpr long kDescriptorStart = 32;

int16_t refuse(DbfTable& table, std::FILE* stream, int16_t status) {
  table.fields.reset();
  table.rec_buf.reset();
  table.record = nullptr;
  table.block.reset();
  std::fclose(stream);
  return status;
}

// The number of whole records the file holds after its header.
// Bytes of the read-ahead block: a few dozen pages, whole records only.
constexpr uint32_t kBlockBytes = 64 * 1024;

// Reads up to size bytes at offset at; the number read, short at the end of
// the file (or on an error).
size_t read_at(int fd, uint8_t* out, size_t size, off_t at) {
  size_t got = 0;
  while (got < size) {
    ssize_t n = pread(fd, out + got, size - got, at + static_cast<off_t>(got));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  return got;
}

off_t record_offset(const DbfTable& table, uint32_t n) {
  return static_cast<off_t>(table.hdr.header_len) +
         static_cast<off_t>(n - 1) * static_cast<off_t>(table.hdr.record_len);
}

// Record n from the block, filling the block from n on when it does not
// hold it; false when the file holds no whole record n any more.
bool read_ahead_record(DbfTable& table, uint32_t n) {
  const uint32_t len = table.hdr.record_len;
  // Only forward: a record at or before the last one read (the start of a
  // new pass) is read from the file again.
  bool held = n > table.cur_rec && n >= table.block_first && n - table.block_first < table.block_count;
  if (!held) {
    uint32_t want = std::min(table.block_capacity, table.hdr.records - n + 1);
    size_t got = read_at(fileno(table.stream), table.block.get(), static_cast<size_t>(want) * len,
                         record_offset(table, n));
    table.block_first = n;
    table.block_count = static_cast<uint32_t>(got / len);
    if (table.block_count == 0) return false;
  }
  table.record = table.block.get() + static_cast<size_t>(n - table.block_first) * len;
  return true;
}

// The record read last back into rec_buf, before the block is emptied.
void keep_record(DbfTable& table) {
  if (table.record != nullptr && table.record != table.rec_buf.get())
    std::memcpy(table.rec_buf.get(), table.record, table.hdr.record_len);
  table.record = table.rec_buf.get();
}

uint32_t records_in_file(std::FILE* stream, const DbfHeader& h) {
  if (std::fseek(stream, 0, SEEK_END) != 0) return 0;
  long size = std::ftell(stream);
  if (size < 0 || size < h.header_len) return 0;
  long whole = (size - h.header_len) / h.record_len;
  return whole > static_cast<long>(UINT32_MAX) ? UINT32_MAX : static_cast<uint32_t>(whole);
}
}  // namespace

int16_t dbf_open(DbfTable& table) {
  table.state = 0;
  // Read only: nothing is ever written to a table, and a training table
  // that may not be written is an ordinary thing. Close-on-exec: the
  // command shell is not given the open table.
  // A FIFO or a device is no table, and opening one must not wait.
  std::FILE* stream = fopen_regular(table.path.c_str());
  if (stream == nullptr) return kDbfCannotOpen;
  // Records are read at their offsets with pread; the stream keeps no copy
  // of the header reads either.
  std::setvbuf(stream, nullptr, _IONBF, 0);
  return dbf_open_stream(table, stream);
}

int16_t dbf_open_stream(DbfTable& table, std::FILE* stream) {
  table.state = 0;
  std::rewind(stream);
  uint8_t raw[kDbfDescriptorBytes];
  if (std::fread(raw, 1, kDbfHeaderBytes, stream) != kDbfHeaderBytes)
    return refuse(table, stream, kDbfNotTable);
  DbfHeader h = dbf_decode_header(raw);
  if (!dbf_is_dbase3(h)) return refuse(table, stream, kDbfNotTable);
  // A header shorter than an empty one would make the field count wrap
  // round to 255 descriptors read out of the records: refused.
  if (h.header_len < kDbfMinHeaderLen) return refuse(table, stream, kDbfNotTable);
  // A record without even its deletion flag holds no fields: refused.
  if (h.record_len == 0) return refuse(table, stream, kDbfNotTable);
  table.hdr = h;
  table.cur_rec = 0;
  table.read_ahead = false;
  table.block.reset();
  table.block_capacity = table.block_first = table.block_count = 0;
  table.nfields = dbf_field_count(h);

  table.fields.reset(new (std::nothrow) DbfField[table.nfields]);
  if (!table.fields) return refuse(table, stream, kDbfNoMemory);
  if (std::fseek(stream, kDescriptorStart, SEEK_SET) != 0) return refuse(table, stream, kDbfNotTable);
  for (int i = 0; i < table.nfields; ++i) {
    // Descriptors cut short by the end of the file: refused.
    if (std::fread(raw, 1, kDbfDescriptorBytes, stream) != kDbfDescriptorBytes)
      return refuse(table, stream, kDbfNotTable);
    table.fields[i] = dbf_decode_field(raw);
  }

  table.rec_buf.reset(new (std::nothrow) uint8_t[h.record_len]);
  if (!table.rec_buf) return refuse(table, stream, kDbfNoMemory);
  std::memset(table.rec_buf.get(), ' ', h.record_len);
  table.record = table.rec_buf.get();
  // Fields that need more than the record holds would lie outside the
  // buffer: refused. Fields that need less leave the rest of each record
  // unread, and open.
  uint32_t offset = 1;
  for (int i = 0; i < table.nfields; ++i) {
    if (offset + table.fields[i].length > h.record_len) return refuse(table, stream, kDbfNotTable);
    table.fields[i].data = static_cast<uint16_t>(offset);
    offset += table.fields[i].length;
  }

  // A count beyond the end of the file opens with the records that are
  // there, so that stepping and batches only reach records that exist.
  uint32_t whole = records_in_file(stream, h);
  if (table.hdr.records > whole) table.hdr.records = whole;

  table.stream = stream;
  table.state = 1;
  return kDbfOk;
}

int16_t dbf_read_record(DbfTable& table, uint32_t n) {
  if (table.state != 1 || n == 0 || n > table.hdr.records) return kDbfNoRecord;
  bool whole = table.read_ahead ? read_ahead_record(table, n)
                                : read_at(fileno(table.stream), table.rec_buf.get(), table.hdr.record_len,
                                          record_offset(table, n)) == table.hdr.record_len;
  if (!table.read_ahead) table.record = table.rec_buf.get();
  if (!whole) {
    // The file was cut while open: the buffer holds no whole record now.
    table.record = table.rec_buf.get();
    table.cur_rec = 0;
    return kDbfNoRecord;
  }
  table.cur_rec = n;
  return kDbfOk;
}

void dbf_set_read_ahead(DbfTable& table, bool on) {
  if (table.state == 1) keep_record(table);
  table.block_first = table.block_count = 0;
  table.read_ahead = false;
  if (!on || table.state != 1) return;
  if (!table.block) {
    uint32_t capacity = std::max<uint32_t>(1, kBlockBytes / table.hdr.record_len);
    table.block.reset(new (std::nothrow) uint8_t[static_cast<size_t>(capacity) * table.hdr.record_len]);
    if (!table.block) return;
    table.block_capacity = capacity;
  }
  table.read_ahead = true;
}

char dbf_get_field(const DbfTable& table, int i, char* out) {
  if (table.state != 1 || i < 1 || i > table.nfields) {
    out[0] = '\0';
    return 0;
  }
  const DbfField& f = table.fields[i - 1];
  std::memcpy(out, table.record + f.data, f.length);
  out[f.length] = '\0';
  return f.type;
}

std::string_view dbf_field_bytes(const DbfTable& table, int i, char& type) {
  if (table.state != 1 || i < 1 || i > table.nfields) {
    type = 0;
    return {};
  }
  const DbfField& f = table.fields[i - 1];
  type = f.type;
  return {reinterpret_cast<const char*>(table.record + f.data), f.length};
}

std::string_view dbf_trimmed(std::string_view bytes) {
  const std::size_t a = bytes.find_first_not_of(' ');
  if (a == std::string_view::npos) return {};
  return bytes.substr(a, bytes.find_last_not_of(' ') - a + 1);
}

void dbf_close(DbfTable& table) {
  table.fields.reset();
  table.rec_buf.reset();
  table.record = nullptr;
  table.block.reset();
  table.block_capacity = table.block_first = table.block_count = 0;
  table.read_ahead = false;
  if (table.stream != nullptr) std::fclose(table.stream);
  table.stream = nullptr;
  table.state = 0;
}
