/*
 * Brings nets and tables from disk into the program's globals and writes a net back. load_net_file
 * passes a file's bytes to load_net_bytes, open_table_file goes through do_load_in and leaves the
 * table in app.db_table, and write_out_file turns one of the two nets into bytes and replaces OUT.
 * Every refusal is thrown as BadInput with a message that names the file. The two path checks
 * write nothing, so they can run before the work starts.
 */
#include "tools/brevilon-train/train_files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

#include "bep/bep_net.h"
#include "core/app_state.h"
#include "core/le_bytes.h"
#include "core/regular_file.h"
#include "core/replace_file.h"
#include "dbase/dbf_reader.h"
#include "dbase/training_db.h"
#include "kohonen/koh_net.h"
#include "netfiles/net_layout.h"
#include "netfiles/net_decode.h"
#include "netfiles/net_encode.h"
#include "platform/script_backend.h"
#include "shell/app_reset.h"
#include "shell/session.h"
#include "tools/brevilon-train/train_args.h"
#include "tui/screen.h"
#include "tui/utilities.h"

namespace {
// At file scope because set_backend is given its address, which must stay valid after
// start_headless returns.
platform::ScriptBackend headless;

// The files a table name stands for, as the program tries them: the name
// itself when it has an extension, else NAME.DBF and NAME.dbf.
std::vector<std::string> table_candidates(const std::string& path) {
  // "iris.dat" is tried only as given, "iris" as iris.DBF and then iris.dbf.
  if (path.find('.') != std::string::npos) return {path};
  return {path + ".DBF", path + ".dbf"};
}

// Why a table did not open, naming every file that was tried.
std::string table_status(const std::string& path) {
  std::string said;
  for (const std::string& name : table_candidates(path)) {
    if (!said.empty()) said += "; ";
    // A local table, so this second look at the disk leaves app.db_table alone.
    DbfTable table;
    std::string why;
    // Opened here only to learn why it might fail, then closed at once, since dbf_open works from
    // table.path.
    int fd = open_regular_file(name.c_str(), &why);
    if (fd < 0) {
      said += name + ": " + why;
      continue;
    }
    close(fd);
    table.path = name;
    int16_t status = dbf_open(table);
    // The reader accepts the file now although the load has failed, so there is no status to put
    // into words; the table is closed again and the next name tried.
    if (status == kDbfOk) {
      dbf_close(table);
      said += name + ": it cannot be opened";
      continue;
    }
    switch (status) {
      case kDbfNotTable: said += name + ": it is not a dBASE III table"; break;
      case kDbfNoMemory: said += name + ": there is no memory for its fields or its record"; break;
      default: said += name + ": the reader gives status " + std::to_string(status);
    }
    // Names that cannot be opened are skipped by continue above; a file the reader rejects ends
    // the search.
    break;  // the program stops at the first file that is there
  }
  return said;
}
}  // namespace

void start_headless() {
  // The backend goes in first, so that start_session already finds it.
  platform::set_backend(&headless);
  start_session(false);
}

Paradigm load_net_file(const std::string& path, std::string* tag) {
  std::string why;
  std::FILE* f = fopen_regular(path.c_str(), &why);
  if (f == nullptr) throw BadInput(path + ": cannot be read: " + why);
  // Static, so one allocation serves every call. Bytes of an earlier file may remain past size, so
  // only the first size bytes count.
  static std::vector<uint8_t> buf(kMaxNetFileSize);
  std::size_t size = std::fread(buf.data(), 1, buf.size(), f);
  // Asked before fclose, after which the stream may no longer be used.
  bool failed = std::ferror(f) != 0;
  std::fclose(f);
  if (failed) throw BadInput(path + ": cannot be read");
  NetKind kind = net_kind(buf.data(), size);
  if (kind == NetKind::None)
    throw BadInput(path + ": not a net file (it does not start with \"BEP v1.1\", \"BEP v1.0\" or \"Koh v1.1\")");
  if (load_net_bytes(buf.data(), size, 0) == 0) {
    // The grid size is two little-endian 16-bit numbers at 282 and 284, so the file must reach
    // byte 285 before they can be read; bytes 0A 00 give 10.
    if (kind == NetKind::Koh && size >= 286) {
      int rows = get_le16(buf.data() + 282), cols = get_le16(buf.data() + 284);
      throw BadInput(path + ": its Kohonen grid of " + std::to_string(rows) + " x " + std::to_string(cols) +
                     " lies outside the 22 x 50 storage");
    }
    throw BadInput(path + ": not a net this program can use (a row, layer or step index lies outside the net)");
  }
  // Set only after a successful load, so a refused file leaves the caller's tag as it was.
  if (tag != nullptr) tag->assign(reinterpret_cast<const char*>(buf.data()), kTagSize);
  return kind == NetKind::Bep ? Paradigm::Bep : Paradigm::Koh;
}

void open_table_file(const std::string& path) {
  // table_status goes back to the disk, and only after a failure.
  if (do_load_in(path.c_str()) == 0) throw BadInput(path + ": the table does not open: " + table_status(path));
}


void check_out_path(const std::string& out, const std::vector<std::string>& inputs) {
  for (const std::string& in : inputs)
    if (same_file(out, in)) throw BadInput(out + ": is the same file as " + in + ", which is never overwritten");
  std::string error;
  if (!check_replaceable(out, &error)) throw BadInput(error);
}

void check_log_path(const std::string& log, const std::string& out, const std::vector<std::string>& inputs) {
  for (const std::string& in : inputs)
    if (same_file(log, in)) throw BadInput("--log " + log + ": is the same file as " + in + ", which is never overwritten");
  // The log and OUT are each replaced whole, so with one shared file the later write would wipe
  // out the earlier.
  if (same_file(log, out)) throw BadInput("--log " + log + ": is the same file as OUT, " + out);
  std::string error;
  if (!check_replaceable(log, &error)) throw BadInput(error + " (the log)");
}

// Empty when no table is open.
std::string open_table_path() { return app.db_table != nullptr ? app.db_table->path : ""; }

void write_out_file(const std::string& path, Paradigm paradigm) {
  std::string error;
  // The bytes are complete before replace_file is called, so OUT is not touched while they are
  // being built.
  const std::string bytes = paradigm == Paradigm::Bep ? bep_file_bytes(bep_net) : koh_file_bytes(koh_net);
  if (!replace_file(path, bytes, &error)) throw BadInput(error);
}
