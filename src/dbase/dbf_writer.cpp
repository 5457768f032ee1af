/*
 * Builds dBASE III tables either as bytes in memory or as a file written record by record. Both
 * ways share header_bytes and append_record, so the layout and its checks are the same. A streamed
 * table goes through dbf_stream_begin, then one record call per announced record, then
 * dbf_stream_finish; the output goes to a pending file that replaces the target only at the end.
 * When one of these steps finds an error in its own work, it drops the pending file through
 * dbf_stream_abort. dbf_write joins the two ways, building in memory as a check and then
 * streaming.
 */
#include "dbase/dbf_writer.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "core/le_bytes.h"

namespace {

// The year range is what one byte can hold as an offset from 1900: 0 to 255. The table gives
// February 29 days, and common years are cut to 28 separately; 2000 is a leap year, 1900 is not.
bool valid_date(const DbfDate& d) {
  static const int days[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (d.year < 1900 || d.year > 2155 || d.month < 1 || d.month > 12 || d.day < 1) return false;
  const bool leap = (d.year % 4 == 0 && d.year % 100 != 0) || d.year % 400 == 0;
  if (d.month == 2 && !leap) return d.day <= 28;
  return d.day <= days[d.month - 1];
}

bool check_field(const DbfFieldDef& f, std::string& error) {
  // A zero byte inside the name is refused because names are padded with zeros in the descriptor,
  // so a reader would take it for the end.
  if (f.name.empty() || f.name.size() > kDbfNameLen || f.name.find('\0') != std::string::npos) {
    error = "field name \"" + f.name + "\" is not 1 to 10 characters";
    return false;
  }
  if (f.type != 'C' && f.type != 'N' && f.type != 'L') {
    error = "field " + f.name + " has a type this writer does not make";
    return false;
  }
  const int max_width = f.type == 'N' ? kDbfMaxNumWidth : f.type == 'L' ? 1 : kDbfMaxCharWidth;
  if (f.length < 1 || f.length > max_width) {
    error = "field " + f.name + " is wider than " + std::to_string(max_width);
    return false;
  }
  // Decimals need room for the point and at least one digit before it: a field 5 wide can keep 3,
  // as in 1.234.
  if (f.decimals < 0 || (f.type != 'N' && f.decimals != 0) ||
      (f.decimals > 0 && (f.decimals > kDbfMaxDecimals || f.decimals > f.length - 2))) {
    error = "field " + f.name + " has a decimal count its width cannot hold";
    return false;
  }
  return true;
}

// The header and the field descriptors up to their terminator.
bool header_bytes(const std::vector<DbfFieldDef>& fields, size_t records, DbfDate date,
                  std::vector<uint8_t>& out, std::string& error) {
  if (fields.empty() || fields.size() > kDbfMaxFields) {
    error = "a table has 1 to " + std::to_string(kDbfMaxFields) + " fields";
    return false;
  }
  if (!valid_date(date)) {
    error = "the date cannot be stored in the header";
    return false;
  }
  // Starts at 1 for the deletion flag that leads each record.
  size_t rec_len = 1;
  for (const DbfFieldDef& f : fields) {
    if (!check_field(f, error)) return false;
    rec_len += static_cast<size_t>(f.length);
  }
  if (records > 0xFFFFFFFFu) {
    error = "too many records";
    return false;
  }
  const size_t hdr_len = 32 + 32 * fields.size() + 1;
  // Filling with zeros pads the names and sets the bytes not assigned below. It also discards
  // whatever out held, but only after all checks have passed.
  out.assign(hdr_len, 0);
  out[0] = 0x03;
  out[1] = static_cast<uint8_t>(date.year - 1900);
  out[2] = static_cast<uint8_t>(date.month);
  out[3] = static_cast<uint8_t>(date.day);
  put_le32(&out[4], static_cast<uint32_t>(records));
  // Both lengths fit in 16 bits given the limits checked above: 128 fields make a header of 4129
  // bytes, and 128 fields of 254 make a record of 32513.
  put_le_u16(&out[8], static_cast<uint16_t>(hdr_len));
  put_le_u16(&out[10], static_cast<uint16_t>(rec_len));
  for (size_t i = 0; i < fields.size(); ++i) {
    const DbfFieldDef& f = fields[i];
    const size_t at = 32 + 32 * i;
    for (size_t k = 0; k < f.name.size(); ++k) out[at + k] = static_cast<uint8_t>(f.name[k]);
    out[at + 11] = static_cast<uint8_t>(f.type);
    out[at + 16] = static_cast<uint8_t>(f.length);
    out[at + 17] = static_cast<uint8_t>(f.decimals);
  }
  out[hdr_len - 1] = 0x0D;
  return true;
}

// Record number r (1-based) appended to out: the deletion flag, then each
// value padded to its field, numbers to the right.
bool append_record(const std::vector<DbfFieldDef>& fields, const std::vector<std::string>& rec, size_t r,
                   std::vector<uint8_t>& out, std::string& error) {
  if (rec.size() != fields.size()) {
    error = "record " + std::to_string(r) + " does not have one value per field";
    return false;
  }
  out.push_back(' ');  // not deleted
  for (size_t i = 0; i < fields.size(); ++i) {
    const DbfFieldDef& f = fields[i];
    const std::string& v = rec[i];
    const size_t width = static_cast<size_t>(f.length);
    // An overlong value is an error and is never cut, so no digits or text get lost silently.
    if (v.size() > width) {
      error = "value \"" + v + "\" of record " + std::to_string(r) + " is wider than field " + f.name;
      return false;
    }
    const size_t pad = width - v.size();
    // With a width of 7, "12.5" leaves 3 blanks: before the value in a number field, after it in
    // the other types. An empty value fills the field with blanks.
    const size_t lead = f.type == 'N' ? pad : 0;
    out.insert(out.end(), lead, ' ');
    out.insert(out.end(), v.begin(), v.end());
    out.insert(out.end(), pad - lead, ' ');
  }
  return true;
}

bool write_all(std::FILE* f, const std::vector<uint8_t>& bytes) {
  return std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
}

}  // namespace

DbfDate dbf_today() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

bool dbf_parse_date(const std::string& text, DbfDate& date) {
  if (text.size() != 8) return false;
  // Checking for digits first means that stoi cannot throw and that signs or blanks are refused.
  // The date is set only on success: "20240229" passes, "20230229" leaves it unchanged.
  for (char c : text)
    if (c < '0' || c > '9') return false;
  const DbfDate d{std::stoi(text.substr(0, 4)), std::stoi(text.substr(4, 2)), std::stoi(text.substr(6, 2))};
  if (!valid_date(d)) return false;
  date = d;
  return true;
}

bool dbf_build(const std::vector<DbfFieldDef>& fields, const std::vector<std::vector<std::string>>& records,
               DbfDate date, std::vector<uint8_t>& out, std::string& error) {
  if (!header_bytes(fields, records.size(), date, out, error)) return false;
  // After a failure out may hold the header and some records, so it is usable only when the result
  // is true.
  for (size_t r = 0; r < records.size(); ++r)
    if (!append_record(fields, records[r], r + 1, out, error)) return false;
  out.push_back(0x1A);
  return true;
}

bool dbf_stream_begin(DbfStreamWriter& w, const std::string& path, const std::vector<DbfFieldDef>& fields,
                      uint32_t records, DbfDate date, std::string& error) {
  // A writer that still has an unfinished table drops it here, even if the new header is then
  // refused.
  dbf_stream_abort(w);
  std::vector<uint8_t> header;
  if (!header_bytes(fields, records, date, header, error)) return false;
  // The new file is made as every save makes it (core/replace_file).
  if (!begin_replace(w.pending, path, &error)) return false;
  // The stream gets a descriptor of its own, so that closing it leaves pending.fd open for the
  // commit or abort that follows.
  const int fd = dup(w.pending.fd);
  w.file = fd >= 0 ? fdopen(fd, "wb") : nullptr;
  if (w.file == nullptr) {
    error = "cannot write " + path + ": " + file_error_text(errno);
    // Once fdopen succeeds the stream owns fd, so it is closed by hand only when fdopen failed.
    // The error text is made first because close may change errno.
    if (fd >= 0) close(fd);
    dbf_stream_abort(w);
    return false;
  }
  w.path = path;
  w.fields = fields;
  w.records = records;
  w.written = 0;
  w.header_len = static_cast<long>(header.size());
  w.record_len = 1;
  for (const DbfFieldDef& f : fields) w.record_len += f.length;
  w.placed = false;
  if (!write_all(w.file, header)) {
    error = "cannot write " + path + ": " + file_error_text(errno);
    dbf_stream_abort(w);
    return false;
  }
  return true;
}

bool dbf_stream_record(DbfStreamWriter& w, const std::vector<std::string>& values, std::string& error) {
  // Going past the announced count would contradict the header already written, so the whole table
  // is given up, not just this record.
  if (w.written >= w.records) {
    error = "more records than the header announces";
    dbf_stream_abort(w);
    return false;
  }
  w.record.clear();
  if (!append_record(w.fields, values, w.written + 1, w.record, error)) {
    dbf_stream_abort(w);
    return false;
  }
  if (!write_all(w.file, w.record)) {
    error = "cannot write " + w.path + ": " + file_error_text(errno);
    dbf_stream_abort(w);
    return false;
  }
  ++w.written;
  return true;
}

bool dbf_stream_record_at(DbfStreamWriter& w, uint32_t slot, const std::vector<std::string>& values,
                          std::string& error) {
  // written counts calls, not distinct places, so the count matches a full table only if the
  // caller uses each slot once.
  if (slot >= w.records || w.written >= w.records) {
    error = "a record beyond those the header announces";
    dbf_stream_abort(w);
    return false;
  }
  w.record.clear();
  if (!append_record(w.fields, values, slot + 1, w.record, error)) {
    dbf_stream_abort(w);
    return false;
  }
  w.placed = true;
  // With two fields the header takes 97 bytes; if records are 11 long, slot 3 starts at 97 + 3 *
  // 11 = 130.
  const long at = w.header_len + static_cast<long>(slot) * w.record_len;
  if (std::fseek(w.file, at, SEEK_SET) != 0 || !write_all(w.file, w.record)) {
    error = "cannot write " + w.path + ": " + file_error_text(errno);
    dbf_stream_abort(w);
    return false;
  }
  ++w.written;
  return true;
}

bool dbf_stream_finish(DbfStreamWriter& w, std::string& error) {
  // The header's count was fixed at the start, so a table with fewer records must not reach the
  // target path.
  if (w.written != w.records) {
    error = "fewer records than the header announces";
    dbf_stream_abort(w);
    return false;
  }
  // The end marker follows the last place, wherever the last write went.
  if (w.placed &&
      std::fseek(w.file, w.header_len + static_cast<long>(w.records) * w.record_len, SEEK_SET) != 0) {
    error = "cannot write " + w.path + ": " + file_error_text(errno);
    dbf_stream_abort(w);
    return false;
  }
  // Flushing brings out write errors that buffering had held back, while the target is still
  // untouched.
  const bool wrote = std::fputc(0x1A, w.file) != EOF && std::fflush(w.file) == 0;
  // Saved because fclose may change errno, and the message should give the cause of the first
  // failure.
  const int err = errno;
  const bool closed = std::fclose(w.file) == 0;
  // fclose ends the stream even when it reports an error, so the pointer is cleared before an
  // abort could close it again.
  w.file = nullptr;
  if (!wrote || !closed) {
    error = "cannot write " + w.path + ": " + file_error_text(wrote ? errno : err);
    dbf_stream_abort(w);
    return false;
  }
  return commit_replace(w.pending, &error);
}

void dbf_stream_abort(DbfStreamWriter& w) {
  // Clearing the pointer is what lets a second call skip the close. The stream is closed before
  // the pending file is given up.
  if (w.file != nullptr) std::fclose(w.file);
  w.file = nullptr;
  abort_replace(w.pending);
}

bool dbf_write(const std::string& path, const std::vector<DbfFieldDef>& fields,
               const std::vector<std::vector<std::string>>& records, DbfDate date, std::string& error) {
  // Every value is checked before the new file is made.
  std::vector<uint8_t> bytes;
  // The built bytes serve only as a check and are not written out. Since dbf_build refuses more
  // records than 32 bits can count, the cast below loses nothing.
  if (!dbf_build(fields, records, date, bytes, error)) return false;
  DbfStreamWriter w;
  if (!dbf_stream_begin(w, path, fields, static_cast<uint32_t>(records.size()), date, error)) return false;
  for (const auto& rec : records)
    if (!dbf_stream_record(w, rec, error)) return false;
  return dbf_stream_finish(w, error);
}
