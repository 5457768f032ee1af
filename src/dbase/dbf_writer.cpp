#include "dbase/dbf_writer.h"

#include <ctime>

#include "core/replace_file.h"

namespace {

void put_u16(std::vector<uint8_t>& out, size_t at, uint32_t v) {
  out[at] = static_cast<uint8_t>(v & 0xFF);
  out[at + 1] = static_cast<uint8_t>((v >> 8) & 0xFF);
}

void put_u32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
  put_u16(out, at, v & 0xFFFF);
  put_u16(out, at + 2, v >> 16);
}

bool valid_date(const DbfDate& d) {
  static const int days[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (d.year < 1900 || d.year > 2155 || d.month < 1 || d.month > 12 || d.day < 1) return false;
  const bool leap = (d.year % 4 == 0 && d.year % 100 != 0) || d.year % 400 == 0;
  if (d.month == 2 && !leap) return d.day <= 28;
  return d.day <= days[d.month - 1];
}

bool check_field(const DbfFieldDef& f, std::string& error) {
  if (f.name.empty() || f.name.size() > kDbfNameLen ||
      f.name.find('\0') != std::string::npos) {
    error = "field name \"" + f.name + "\" is not 1 to 10 characters";
    return false;
  }
  const int max_width = f.type == 'N' ? kDbfMaxNumWidth : kDbfMaxCharWidth;
  if (f.type != 'C' && f.type != 'N') {
    error = "field " + f.name + " has a type this writer does not make";
    return false;
  }
  if (f.length < 1 || f.length > max_width) {
    error = "field " + f.name + " is wider than " + std::to_string(max_width);
    return false;
  }
  if (f.decimals < 0 || (f.type == 'C' && f.decimals != 0) ||
      (f.decimals > 0 && (f.decimals > kDbfMaxDecimals || f.decimals > f.length - 2))) {
    error = "field " + f.name + " has a decimal count its width cannot hold";
    return false;
  }
  return true;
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
  for (char c : text)
    if (c < '0' || c > '9') return false;
  const DbfDate d{std::stoi(text.substr(0, 4)), std::stoi(text.substr(4, 2)),
                  std::stoi(text.substr(6, 2))};
  if (!valid_date(d)) return false;
  date = d;
  return true;
}

bool dbf_build(const std::vector<DbfFieldDef>& fields,
               const std::vector<std::vector<std::string>>& records, DbfDate date,
               std::vector<uint8_t>& out, std::string& error) {
  if (fields.empty() || fields.size() > kDbfMaxFields) {
    error = "a table has 1 to " + std::to_string(kDbfMaxFields) + " fields";
    return false;
  }
  if (!valid_date(date)) {
    error = "the date cannot be stored in the header";
    return false;
  }
  size_t rec_len = 1;
  for (const DbfFieldDef& f : fields) {
    if (!check_field(f, error)) return false;
    rec_len += static_cast<size_t>(f.length);
  }
  if (records.size() > 0xFFFFFFFFu) {
    error = "too many records";
    return false;
  }
  const size_t hdr_len = 32 + 32 * fields.size() + 1;
  out.assign(hdr_len + rec_len * records.size() + 1, 0);

  out[0] = 0x03;
  out[1] = static_cast<uint8_t>(date.year - 1900);
  out[2] = static_cast<uint8_t>(date.month);
  out[3] = static_cast<uint8_t>(date.day);
  put_u32(out, 4, static_cast<uint32_t>(records.size()));
  put_u16(out, 8, static_cast<uint32_t>(hdr_len));
  put_u16(out, 10, static_cast<uint32_t>(rec_len));

  for (size_t i = 0; i < fields.size(); ++i) {
    const DbfFieldDef& f = fields[i];
    const size_t at = 32 + 32 * i;
    for (size_t k = 0; k < f.name.size(); ++k) out[at + k] = static_cast<uint8_t>(f.name[k]);
    out[at + 11] = static_cast<uint8_t>(f.type);
    out[at + 16] = static_cast<uint8_t>(f.length);
    out[at + 17] = static_cast<uint8_t>(f.decimals);
  }
  out[hdr_len - 1] = 0x0D;

  size_t at = hdr_len;
  for (size_t r = 0; r < records.size(); ++r) {
    const std::vector<std::string>& rec = records[r];
    if (rec.size() != fields.size()) {
      error = "record " + std::to_string(r + 1) + " does not have one value per field";
      return false;
    }
    out[at++] = ' ';  // not deleted
    for (size_t i = 0; i < fields.size(); ++i) {
      const DbfFieldDef& f = fields[i];
      const std::string& v = rec[i];
      const size_t width = static_cast<size_t>(f.length);
      if (v.size() > width) {
        error = "value \"" + v + "\" of record " + std::to_string(r + 1) +
                " is wider than field " + f.name;
        return false;
      }
      const size_t pad = width - v.size();
      const size_t lead = f.type == 'N' ? pad : 0;
      for (size_t k = 0; k < width; ++k) out[at + k] = ' ';
      for (size_t k = 0; k < v.size(); ++k) out[at + lead + k] = static_cast<uint8_t>(v[k]);
      at += width;
    }
  }
  out[at] = 0x1A;
  return true;
}

bool dbf_write(const std::string& path, const std::vector<DbfFieldDef>& fields,
               const std::vector<std::vector<std::string>>& records, DbfDate date,
               std::string& error) {
  std::vector<uint8_t> bytes;
  if (!dbf_build(fields, records, date, bytes, error)) return false;
  return replace_file(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
                      &error);
}
