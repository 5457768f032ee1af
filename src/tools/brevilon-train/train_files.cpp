/*
 * Moves nets and tables between files or standard input and a TrainState, and turns failures into
 * exceptions whose text names the file. A net passes from read_net_bytes through load_net_bytes to
 * load_net_image, which picks the decoder by the kind found in the bytes and sets the paradigm.
 * open_table_file replaces the state's table and loads its first record into the BEP net. The two
 * path checks write nothing themselves; they belong before write_out_file, which does not compare
 * OUT with the inputs.
 */
#include "tools/brevilon-train/train_files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

#include "bep/bep_record_loader.h"
#include "core/le_bytes.h"
#include "core/regular_file.h"
#include "core/replace_file.h"
#include "dbase/training_db.h"
#include "netfiles/net_decode.h"
#include "netfiles/net_encode.h"
#include "netfiles/net_layout.h"
#include "tools/brevilon-train/train_args.h"
#include "tools/companion/standard_input.h"

namespace {
// The files a table name stands for, as the program tries them: the name
// itself when it has an extension, else NAME.DBF and NAME.dbf.
std::vector<std::string> table_candidates(const std::string& path) {
  if (path.find('.') != std::string::npos) return {path};
  return {path + ".DBF", path + ".dbf"};
}

// Why a table did not open, naming every file that was tried.
std::string table_status(const std::string& path) {
  // Called after an open has failed, this tries the candidates again just to learn the reasons.
  // With IRIS.DBF absent and IRIS.dbf not a table, the text holds both reasons, joined by "; ".
  std::string said;
  for (const std::string& name : table_candidates(path)) {
    if (!said.empty()) said += "; ";
    DbfTable table;
    std::string why;
    // Opened only to learn whether the file can be reached and, if not, why; dbf_open below opens
    // it again by its path.
    int fd = open_regular_file(name.c_str(), &why);
    if (fd < 0) {
      said += name + ": " + why;
      continue;
    }
    close(fd);
    table.path = name;
    int16_t status = dbf_open(table);
    if (status == kDbfOk) {
      dbf_close(table);
      // The open succeeded this time, so there is no status to put into words and a general text
      // stands in.
      said += name + ": it cannot be opened";
      continue;
    }
    switch (status) {
      case kDbfNotTable: said += name + ": it is not a dBASE III table"; break;
      case kDbfNoMemory: said += name + ": there is no memory for its fields or its record"; break;
      default: said += name + ": the reader gives status " + std::to_string(status);
    }
    // Placed after the switch, this break leaves the loop over the names; the breaks inside the
    // switch end only their case.
    break;  // the program stops at the first file that is there
  }
  return said;
}

// A table read from standard input, kept in a file it can be read from.
void open_standard_input_table(DbfTable& table) {
  // open_table_path later returns this "-" for a table that came from standard input.
  table.path = "-";
  switch (dbf_open_stream(table, standard_input_stream())) {
    case kDbfOk: return;
    case kDbfNoMemory:
      throw BadInput("standard input: there is no memory for the table's fields or its record");
    default: throw BadInput("standard input: the table does not open: it is not a dBASE III table");
  }
}
}  // namespace

TrainState::TrainState() {
  // As start-up leaves the program: both nets cleared, then their defaults.
  koh_clear_net(koh.net());
  bep_net_defaults(bep);
  koh_net_defaults(koh.net());
}

TrainState::~TrainState() {
  // table_open marks that the state holds a table to close; it is set only once an open has
  // succeeded.
  if (table_open) dbf_close(table);
}

// The paradigm changes only after the decoder has accepted the bytes, so a refused net leaves it
// as it was. The nets are separate members, and loading one kind does not replace the other.
bool load_net_image(TrainState& state, const uint8_t* data, std::size_t size) {
  switch (net_kind(data, size)) {
    case NetKind::Bep:
      if (!bep_net_from_bytes(data, size, state.bep)) return false;
      state.paradigm = Paradigm::Bep;
      return true;
    case NetKind::Koh:
      if (!koh_net_from_bytes(data, size, state.koh.net())) return false;
      state.paradigm = Paradigm::Koh;
      return true;
    case NetKind::None: break;
  }
  return false;
}

std::string read_net_bytes(const std::string& path) {
  // One byte more than the largest net: a file longer than any net shows.
  const std::size_t limit = kMaxNetFileSize + 1;
  if (is_standard_stream(path)) return read_standard_input(limit);
  std::string why;
  std::FILE* f = fopen_regular(path.c_str(), &why);
  if (f == nullptr) throw BadInput(path + ": cannot be read: " + why);
  // The buffer starts at the full limit and is then cut to the count fread returned, so a short
  // file leaves no zero padding behind.
  std::string bytes(limit, '\0');
  bytes.resize(std::fread(bytes.data(), 1, bytes.size(), f));
  // A short count alone may just be the end of the file; ferror tells a failed read apart, and
  // must be asked before fclose ends the stream.
  const bool failed = std::ferror(f) != 0;
  std::fclose(f);
  if (failed) throw BadInput(path + ": cannot be read");
  return bytes;
}

Paradigm load_net_bytes(TrainState& state, const std::string& bytes, const std::string& path,
                        std::string* tag) {
  const std::string name = stream_name(path);
  // The program reads what its layout needs, the largest net at most.
  const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
  // Drops the extra byte read_net_bytes may have fetched, so a longer file is judged by its
  // leading kMaxNetFileSize bytes.
  const std::size_t size = std::min(bytes.size(), kMaxNetFileSize);
  NetKind kind = net_kind(data, size);
  if (kind == NetKind::None)
    throw BadInput(name +
                   ": not a net file (it does not start with \"BEP v1.1\", \"BEP v1.0\" or \"Koh v1.1\")");
  if (!load_net_image(state, data, size)) {
    // The two grid words fill bytes 282 to 285, so 286 bytes is the least that lets both be read.
    // They are little-endian: bytes 1E 00 at 282 give 30 rows.
    if (kind == NetKind::Koh && size >= 286) {
      int rows = get_le16(data + 282), cols = get_le16(data + 284);
      throw BadInput(name + ": its Kohonen grid of " + std::to_string(rows) + " x " + std::to_string(cols) +
                     " lies outside the 22 x 50 storage");
    }
    throw BadInput(name +
                   ": not a net this program can use (a row, layer or step index lies outside the net)");
  }
  // Reached only after a successful load, so a refused net leaves the caller's tag untouched.
  if (tag != nullptr) tag->assign(bytes.data(), kTagSize);
  return state.paradigm;
}

Paradigm load_net_file(TrainState& state, const std::string& path, std::string* tag) {
  return load_net_bytes(state, read_net_bytes(path), path, tag);
}

void open_table_file(TrainState& state, const std::string& path) {
  // The flag is cleared along with the close because the opening below may throw; left set, it
  // would have the destructor close the old table a second time.
  if (state.table_open) {
    dbf_close(state.table);
    state.table_open = false;
  }
  // A fresh DbfTable keeps anything of the previous table from reaching the new open.
  state.table = DbfTable{};
  if (is_standard_stream(path)) {
    open_standard_input_table(state.table);
  } else {
    state.table.path = table_path_for(path);
    if (dbf_open(state.table) != kDbfOk)
      throw BadInput(path + ": the table does not open: " + table_status(path));
  }
  // Set only here, after both ways of opening, so a throw above leaves the state with no table
  // marked open.
  state.table_open = true;
  // As the program's table load: record 1 into the BEP net, whose workspace
  // then refreshes its In and Out columns.
  state.record = 1;
  state.bep_ws.io_refresh = 1;
  // cursor() pairs the table with state.record, which is why the record is set to 1 first. When no
  // record can be read, the BEP net is not loaded from the table, yet the table stays open.
  if (table_read_record(state.cursor())) bep_load_record(state.bep, state.table);
}

void check_out_path(const std::string& out, const std::vector<std::string>& inputs) {
  // The inputs are compared before check_replaceable is asked, so naming an input as OUT gets the
  // message that says which one it is.
  for (const std::string& in : inputs)
    if (!is_standard_stream(in) && same_file(out, in))
      throw BadInput(out + ": is the same file as " + in + ", which is never overwritten");
  std::string error;
  if (!check_replaceable(out, &error)) throw BadInput(error);
}

void check_log_path(const std::string& log, const std::string& out, const std::vector<std::string>& inputs) {
  if (is_standard_stream(log)) return;  // standard output
  for (const std::string& in : inputs)
    if (!is_standard_stream(in) && same_file(log, in))
      throw BadInput("--log " + log + ": is the same file as " + in + ", which is never overwritten");
  // OUT is compared as well, since the log and the saved net would otherwise share one file.
  if (same_file(log, out)) throw BadInput("--log " + log + ": is the same file as OUT, " + out);
  std::string error;
  if (!check_replaceable(log, &error)) throw BadInput(error + " (the log)");
}

std::string read_whole_file(const std::string& path, std::size_t limit) {
  std::string bytes;
  if (is_standard_stream(path)) {
    // One byte past the limit is enough to show that the input is too large, without reading the
    // rest of it.
    bytes = read_standard_input(limit + 1);
  } else {
    std::string why;
    std::FILE* f = fopen_regular(path.c_str(), &why);
    if (f == nullptr) throw BadInput(path + ": cannot be read: " + why);
    char buf[65536];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0 && bytes.size() <= limit) bytes.append(buf, n);
    const bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (failed) throw BadInput(path + ": cannot be read");
  }
  // A file of exactly limit bytes passes. The loop stops adding once the limit is exceeded, so at
  // most one buffer more than the limit is ever held: with a limit of 100, a 200-byte file arrives
  // whole and is refused here.
  if (bytes.size() > limit)
    throw BadInput(stream_name(path) + ": is larger than the " + std::to_string(limit) +
                   " bytes such a file can hold");
  return bytes;
}

std::string open_table_path(const TrainState& state) { return state.table_open ? state.table.path : ""; }

void write_out_file(const TrainState& state, const std::string& path, Paradigm paradigm) {
  std::string error;
  // The caller's paradigm decides which net is encoded, not state.paradigm. The bytes are complete
  // before replace_file touches the path.
  const std::string bytes = paradigm == Paradigm::Bep ? bep_file_bytes(state.bep)
                                                      : koh_file_bytes(state.koh.net());
  if (!replace_file(path, bytes, &error)) throw WriteFailure(error);
}
