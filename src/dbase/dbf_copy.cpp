/*
 * Opens a table, checks its header and length, and then either hands its records to a callback or
 * writes a chosen list of them to a pending new file. dbf_source_open must succeed first, on a
 * fresh DbfSource, since it fills the descriptor, header bytes and sizes that the other two rely
 * on. Reads name their own offsets, so scans and copies share no file position.
 */
#include "dbase/dbf_copy.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "core/le_bytes.h"
#include "core/regular_file.h"

namespace {
// Records are gathered into blocks of about this size before each write.
constexpr std::size_t kBlock = 64 * 1024;

// All or nothing: a short read is continued, and the end of the file before size bytes counts as
// failure.
bool read_at(int fd, void* data, std::size_t size, off_t at) {
  auto* p = static_cast<char*>(data);
  while (size > 0) {
    const ssize_t n = pread(fd, p, size, at);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    at += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}
}  // namespace

// Also closes the descriptor when dbf_source_open failed after opening it.
DbfSource::~DbfSource() {
  if (fd >= 0) close(fd);
}

bool dbf_source_open(DbfSource& s, const std::string& path, std::string& error) {
  std::string why;
  s.fd = open_regular_file(path.c_str(), &why);
  if (s.fd < 0) {
    error = path + ": cannot be read: " + why;
    return false;
  }
  uint8_t raw[kDbfHeaderBytes];
  if (!read_at(s.fd, raw, sizeof raw, 0)) {
    error = path + ": not a dBASE III table (it is shorter than a header)";
    return false;
  }
  s.hdr = dbf_decode_header(raw);
  if (!dbf_is_dbase3(s.hdr) || s.hdr.header_len < kDbfMinHeaderLen || s.hdr.record_len < 1) {
    error = path + ": not a dBASE III table";
    return false;
  }
  s.header.resize(s.hdr.header_len);
  if (!read_at(s.fd, s.header.data(), s.header.size(), 0)) {
    error = path + ": its header is cut short";
    return false;
  }
  const int nfields = dbf_field_count(s.hdr);
  // Byte 0 of a record is its deletion flag, so fields of lengths 10 and 5 start at 1 and 11.
  uint16_t at = 1;
  for (int i = 0; i < nfields; ++i) {
    DbfField f = dbf_decode_field(reinterpret_cast<const uint8_t*>(s.header.data()) + 32 + 32 * i);
    f.data = at;
    at = static_cast<uint16_t>(at + f.length);
    s.fields.push_back(f);
  }
  // Only a file too short is refused; extra bytes, such as an end mark, are accepted.
  const off_t end = lseek(s.fd, 0, SEEK_END);
  if (end < static_cast<off_t>(s.hdr.header_len) + static_cast<off_t>(s.hdr.records) * s.hdr.record_len) {
    error = path + ": the file is shorter than the " + std::to_string(s.hdr.records) +
            " records its header announces";
    return false;
  }
  return true;
}

bool dbf_source_each(const DbfSource& s, const std::function<void(uint32_t, const char*)>& fn) {
  const std::size_t len = s.hdr.record_len;
  const uint32_t per_block = static_cast<uint32_t>(std::max<std::size_t>(1, kBlock / len));
  std::vector<char> block(per_block * len);
  for (uint32_t first = 0; first < s.hdr.records; first += per_block) {
    // The last block may be partial: 1000 records of 100 bytes are read as 655 and then 345.
    const uint32_t count = std::min(per_block, s.hdr.records - first);
    if (!read_at(s.fd, block.data(), count * len,
                 static_cast<off_t>(s.hdr.header_len) + static_cast<off_t>(first) * len))
      return false;
    // The bytes passed to fn are overwritten by the next block, so fn must copy what it keeps.
    for (uint32_t k = 0; k < count; ++k) fn(first + k, block.data() + k * len);
  }
  return true;
}

bool dbf_copy_records(const DbfSource& s, const std::vector<uint32_t>& records, PendingReplace& pending,
                      const std::string& path, std::string& error) {
  if (!begin_replace(pending, path, &error)) return false;
  std::string block = s.header;
  // Bytes 4 to 7 hold the record count; the rest of the header, its date included, is copied
  // unchanged.
  put_le32(reinterpret_cast<uint8_t*>(block.data()) + 4, static_cast<uint32_t>(records.size()));
  const std::size_t len = s.hdr.record_len;
  auto fail = [&](const std::string& why) {
    error = why;
    abort_replace(pending);
    return false;
  };
  for (uint32_t r : records) {
    // Written out before it would outgrow kBlock; the first write also carries the header.
    if (block.size() + len > kBlock) {
      if (!write_all(pending.fd, block.data(), block.size()))
        return fail("cannot write " + path + ": " + file_error_text(errno));
      block.clear();
    }
    const std::size_t at = block.size();
    block.resize(at + len);
    // The range check comes first, so a number past the table fails without a read; the message
    // counts from 1.
    if (r >= s.hdr.records || !read_at(s.fd, block.data() + at, len,
                                       static_cast<off_t>(s.hdr.header_len) + static_cast<off_t>(r) * len))
      return fail("record " + std::to_string(r + 1) + " cannot be read");
  }
  block += '\x1A';
  if (!write_all(pending.fd, block.data(), block.size()))
    return fail("cannot write " + path + ": " + file_error_text(errno));
  return true;
}
