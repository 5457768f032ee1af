/*
 * Prints a dBASE III table as text: a summary line, the list of fields, then the records in
 * columns. The work is done in dbf_show_stream; the path form opens the file for it, and the
 * string form runs the path form on a memory stream. Header and descriptors are checked before
 * anything is printed, so a file refused for its layout leaves no listing. The column widths found
 * for the heading are used again for each record.
 */
#include "dbase/dbf_show.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/regular_file.h"
#include "dbase/dbf_reader.h"

namespace {

bool read_exactly(std::FILE* in, uint8_t* to, size_t n) { return std::fread(to, 1, n, in) == n; }

// Closes the stream on every way out of dbf_show_stream, which has many early returns.
struct Closer {
  std::FILE* f;
  ~Closer() { std::fclose(f); }
};

struct ShownField {
  std::string name;
  char type;
  int length;
  int decimals;
  size_t offset;  // in the record, after the deletion flag
};

// The characters a terminal shows for s: UTF-8 continuation bytes take no
// column of their own, so that text from a UTF-8 CSV lines up.
size_t shown_width(const std::string& s) {
  // A two-byte letter such as C3 A9 counts once: A9 & C0 is 80, so only the lead byte adds a
  // column.
  size_t n = 0;
  for (char c : s) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return n;
}

// Text already at or past the width comes back uncut, so an overlong value shifts its line but
// loses nothing.
std::string pad(const std::string& s, size_t width) {
  const size_t shown = shown_width(s);
  return shown >= width ? s : s + std::string(width - shown, ' ');
}

std::string lpad(const std::string& s, size_t width) {
  const size_t shown = shown_width(s);
  return shown >= width ? s : std::string(width - shown, ' ') + s;
}

// Field bytes as they are stored; control bytes would break the lines.
std::string printable(const uint8_t* p, size_t n) {
  std::string s;
  // Bytes from 0x80 up pass through unchanged, so UTF-8 text stays readable; shown_width relies on
  // that.
  for (size_t i = 0; i < n; ++i) s += p[i] < 0x20 || p[i] == 0x7F ? '.' : static_cast<char>(p[i]);
  return s;
}

}  // namespace

bool dbf_show(const std::string& path, std::FILE* out, std::string& error) {
  // A FIFO or a device is refused at once.
  std::string why;
  std::FILE* in = fopen_regular(path.c_str(), &why);
  if (!in) {
    error = "cannot open: " + why;
    return false;
  }
  return dbf_show_stream(in, path, out, error);
}

bool dbf_show_stream(std::FILE* in, const std::string& path, std::FILE* out, std::string& error) {
  // Read as it is listed, one record at a time: memory stays the same
  // whatever the size of the table.
  Closer closer{in};
  struct stat st;
  if (fstat(fileno(in), &st) != 0) {
    error = std::string("cannot read: ") + std::strerror(errno);
    return false;
  }
  const uint64_t file_size = static_cast<uint64_t>(st.st_size);
  // The header and the descriptors as the simulator's reader decodes them.
  uint8_t raw[32];
  // The order matters: raw is decoded only after all 32 bytes have arrived. A short read without a
  // stream error is reported as a wrong format, not as a read failure.
  if (!read_exactly(in, raw, 32) || file_size < kDbfMinHeaderLen || !dbf_is_dbase3(dbf_decode_header(raw))) {
    error = std::ferror(in) ? std::string("cannot read: ") + std::strerror(errno) : "not a dBASE III table";
    return false;
  }
  const DbfHeader h = dbf_decode_header(raw);
  const uint32_t nrecs = h.records;
  const uint32_t hdr_len = h.header_len;
  const uint32_t rec_len = h.record_len;
  if (hdr_len < kDbfMinHeaderLen || hdr_len > file_size) {
    error = "not a dBASE III table (header length " + std::to_string(hdr_len) + ")";
    return false;
  }
  const size_t nfields = dbf_field_count(h);
  std::vector<ShownField> fields;
  size_t offset = 0;
  for (size_t i = 0; i < nfields; ++i) {
    // Descriptors follow the header directly, so they are read in sequence. raw can be reused
    // because h already holds the decoded header.
    if (!read_exactly(in, raw, 32)) {
      error = "not a dBASE III table (its field descriptors are cut short)";
      return false;
    }
    const DbfField d = dbf_decode_field(raw);
    ShownField f;
    f.name = printable(reinterpret_cast<const uint8_t*>(d.name.data()), std::strlen(d.name.data()));
    f.type = d.type;
    f.length = d.length;
    f.decimals = d.decimals;
    f.offset = offset;
    offset += static_cast<size_t>(f.length);
    fields.push_back(f);
  }
  // The 1 is the deletion flag: fields of 10 and 5 bytes need a record length of at least 16. This
  // check keeps every field access below inside rec, and it also ensures that rec[0] exists.
  if (1 + offset > rec_len) {
    error = "the fields add up to more than the record length";
    return false;
  }

  // The year is stored as an offset from 1900, so 124 prints as 2024.
  std::fprintf(out, "%s: dBASE III table, updated %04d-%02d-%02d, %u records, %zu fields\n", path.c_str(),
               1900 + h.date[0], h.date[1], h.date[2], nrecs, nfields);
  std::fputs("\nField  Name        Type  Width  Dec\n", out);
  for (size_t i = 0; i < nfields; ++i) {
    const ShownField& f = fields[i];
    std::fprintf(out, "%5zu  %s  %c     %5d  %3d\n", i + 1, pad(f.name, 10).c_str(), f.type, f.length,
                 f.decimals);
  }

  // One column per field, headed by its number and name.
  std::vector<size_t> widths;
  std::string head = "\nRecord  ";
  for (size_t i = 0; i < nfields; ++i) {
    const std::string label = std::to_string(i + 1) + ":" + fields[i].name;
    // A column is as wide as the larger of its label and its field: "1:AGE" over a field of 3
    // gives 5.
    widths.push_back(std::max(shown_width(label), static_cast<size_t>(fields[i].length)));
    head += (i ? "  " : "") + pad(label, widths[i]);
  }
  while (!head.empty() && head.back() == ' ') head.pop_back();
  std::fputs((head + "\n").c_str(), out);

  std::vector<uint8_t> rec(rec_len);
  std::string row;
  // The first record is found by the stored header length, since at least a terminator lies
  // between the last descriptor and the data.
  if (std::fseek(in, static_cast<long>(hdr_len), SEEK_SET) != 0) {
    error = std::string("cannot read: ") + std::strerror(errno);
    return false;
  }
  for (uint32_t r = 1; r <= nrecs; ++r) {
    if (!read_exactly(in, rec.data(), rec_len)) {
      // A real read error fails the listing, while a file that simply ends early gets a note in
      // the output and still counts as success.
      if (std::ferror(in)) {
        error = std::string("cannot read: ") + std::strerror(errno);
        return false;
      }
      std::fprintf(out, "(the file ends before record %u)\n", r);
      break;
    }
    row = lpad(std::to_string(r), 6) + (rec[0] == '*' ? "* " : "  ");
    for (size_t i = 0; i < nfields; ++i)
      row += (i ? "  " : "") +
             pad(printable(&rec[1 + fields[i].offset], static_cast<size_t>(fields[i].length)), widths[i]);
    while (!row.empty() && row.back() == ' ') row.pop_back();
    row += '\n';
    if (std::fwrite(row.data(), 1, row.size(), out) != row.size()) break;  // the caller sees the error
  }
  return true;
}

bool dbf_show(const std::string& path, std::string& out, std::string& error) {
  char* text = nullptr;
  size_t size = 0;
  std::FILE* mem = open_memstream(&text, &size);
  if (mem == nullptr) {
    error = "no memory for the listing";
    return false;
  }
  const bool ok = dbf_show(path, mem, error);
  // The memory stream must be closed before text and size are used, as only a flush or close
  // brings them up to date. The buffer then belongs to this function, which copies and frees it.
  // After a failure, out holds whatever was listed up to then.
  std::fclose(mem);
  out.assign(text, size);
  std::free(text);
  return ok;
}
