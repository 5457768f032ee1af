#include "dbase/dbf_show.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "dbase/dbf_reader.h"

namespace {

struct ShownField {
  std::string name;
  char type;
  int length;
  int decimals;
  size_t offset;  // in the record, after the deletion flag
};

std::string pad(const std::string& s, size_t width) {
  return s.size() >= width ? s : s + std::string(width - s.size(), ' ');
}

std::string lpad(const std::string& s, size_t width) {
  return s.size() >= width ? s : std::string(width - s.size(), ' ') + s;
}

// Field bytes as they are stored; control bytes would break the lines.
std::string printable(const uint8_t* p, size_t n) {
  std::string s;
  for (size_t i = 0; i < n; ++i) s += p[i] < 0x20 || p[i] == 0x7F ? '.' : static_cast<char>(p[i]);
  return s;
}

}  // namespace

bool dbf_show(const std::string& path, std::string& out, std::string& error) {
  std::FILE* in = std::fopen(path.c_str(), "rb");
  if (!in) {
    error = std::string("cannot open: ") + std::strerror(errno);
    return false;
  }
  std::vector<uint8_t> b;
  uint8_t buf[65536];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, in)) > 0) b.insert(b.end(), buf, buf + n);
  const bool failed = std::ferror(in);
  const int err = errno;
  std::fclose(in);
  if (failed) {
    error = std::string("cannot read: ") + std::strerror(err);
    return false;
  }
  // The header and the descriptors as the simulator's reader decodes them.
  if (b.size() < kDbfMinHeaderLen || !dbf_is_dbase3(dbf_decode_header(b.data()))) {
    error = "not a dBASE III table";
    return false;
  }
  const DbfHeader h = dbf_decode_header(b.data());
  const uint32_t nrecs = h.records;
  const uint32_t hdr_len = h.header_len;
  const uint32_t rec_len = h.record_len;
  if (hdr_len < kDbfMinHeaderLen || hdr_len > b.size()) {
    error = "not a dBASE III table (header length " + std::to_string(hdr_len) + ")";
    return false;
  }
  const size_t nfields = dbf_field_count(h);
  std::vector<ShownField> fields;
  size_t offset = 0;
  for (size_t i = 0; i < nfields; ++i) {
    const DbfField d = dbf_decode_field(&b[32 + 32 * i]);
    ShownField f;
    f.name = printable(reinterpret_cast<const uint8_t*>(d.name.data()), std::strlen(d.name.data()));
    f.type = d.type;
    f.length = d.length;
    f.decimals = d.decimals;
    f.offset = offset;
    offset += static_cast<size_t>(f.length);
    fields.push_back(f);
  }
  if (1 + offset > rec_len) {
    error = "the fields add up to more than the record length";
    return false;
  }

  char line[160];
  std::snprintf(line, sizeof line, ": dBASE III table, updated %04d-%02d-%02d, %u records, %zu fields\n",
                1900 + b[1], b[2], b[3], nrecs, nfields);
  out = path + line;
  out += "\nField  Name        Type  Width  Dec\n";
  for (size_t i = 0; i < nfields; ++i) {
    const ShownField& f = fields[i];
    std::snprintf(line, sizeof line, "%5zu  %-10s  %c     %5d  %3d\n", i + 1, f.name.c_str(),
                  f.type, f.length, f.decimals);
    out += line;
  }

  // One column per field, headed by its number and name.
  std::vector<size_t> widths;
  std::string head = "\nRecord  ";
  for (size_t i = 0; i < nfields; ++i) {
    const std::string label = std::to_string(i + 1) + ":" + fields[i].name;
    widths.push_back(std::max(label.size(), static_cast<size_t>(fields[i].length)));
    head += (i ? "  " : "") + pad(label, widths[i]);
  }
  while (!head.empty() && head.back() == ' ') head.pop_back();
  out += head + "\n";

  size_t at = hdr_len;
  for (uint32_t r = 1; r <= nrecs; ++r, at += rec_len) {
    if (at + rec_len > b.size()) {
      out += "(the file ends before record " + std::to_string(r) + ")\n";
      break;
    }
    std::string row = lpad(std::to_string(r), 6) + (b[at] == '*' ? "* " : "  ");
    for (size_t i = 0; i < nfields; ++i)
      row += (i ? "  " : "") +
             pad(printable(&b[at + 1 + fields[i].offset], static_cast<size_t>(fields[i].length)),
                 widths[i]);
    while (!row.empty() && row.back() == ' ') row.pop_back();
    out += row + "\n";
  }
  return true;
}
