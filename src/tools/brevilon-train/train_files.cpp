#include "tools/brevilon-train/train_files.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "bep/bep_net.h"
#include "core/app_state.h"
#include "core/le_bytes.h"
#include "dbase/dbf_reader.h"
#include "dbase/training_db.h"
#include "kohonen/koh_net.h"
#include "netfiles/net_layout.h"
#include "netfiles/net_decode.h"
#include "netfiles/net_writers.h"
#include "platform/script_backend.h"
#include "shell/app_reset.h"
#include "shell/session.h"
#include "tools/brevilon-train/train_args.h"
#include "tui/screen.h"
#include "tui/utilities.h"

namespace {
platform::ScriptBackend headless;

// The reader's status for a table that did not open, in words.
std::string table_status(const std::string& path) {
  DbfTable table;
  table.path = table_path_for(path);
  int16_t status = dbf_open(table);
  if (status == kDbfOk) {
    dbf_close(table);
    return "it cannot be opened";
  }
  switch (status) {
    case kDbfCannotOpen: {
      const std::string why = why_unreadable(table.path);
      if (!why.empty()) return table.path + ": " + why;
      return "it cannot be opened for reading (missing, unreadable or a directory)";
    }
    case kDbfNotTable: return "it is not a dBASE III table";
    case kDbfNoMemory: return "there is no memory for its fields or its record";
    default: return "the reader gives status " + std::to_string(status);
  }
}
}  // namespace

void start_headless() {
  platform::set_backend(&headless);
  start_session(false);
}

Paradigm load_net_file(const std::string& path, std::string* tag) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) throw BadInput(path + ": cannot be read: " + std::strerror(errno));
  static std::vector<uint8_t> buf(kMaxNetFileSize);
  std::size_t size = std::fread(buf.data(), 1, buf.size(), f);
  bool failed = std::ferror(f) != 0;
  std::fclose(f);
  if (failed) throw BadInput(path + ": cannot be read");
  NetKind kind = net_kind(buf.data(), size);
  if (kind == NetKind::None)
    throw BadInput(path + ": not a net file (it does not start with \"BEP v1.1\", \"BEP v1.0\" or \"Koh v1.1\")");
  if (load_net_bytes(buf.data(), size, 0) == 0) {
    if (kind == NetKind::Koh && size >= 286) {
      int rows = get_le16(buf.data() + 282), cols = get_le16(buf.data() + 284);
      throw BadInput(path + ": its Kohonen grid of " + std::to_string(rows) + " x " + std::to_string(cols) +
                     " lies outside the 22 x 50 storage");
    }
    throw BadInput(path + ": not a net this program can use (a row, layer or step index lies outside the net)");
  }
  if (tag != nullptr) tag->assign(reinterpret_cast<const char*>(buf.data()), kTagSize);
  return kind == NetKind::Bep ? Paradigm::Bep : Paradigm::Koh;
}

void open_table_file(const std::string& path) {
  if (do_load_in(path.c_str()) == 0) throw BadInput(path + ": the table does not open: " + table_status(path));
}

void check_out_path(const std::string& out, const std::vector<std::string>& inputs) {
  struct stat o{};
  if (stat(out.c_str(), &o) != 0) return;
  for (const std::string& in : inputs) {
    struct stat i{};
    if (stat(in.c_str(), &i) == 0 && i.st_dev == o.st_dev && i.st_ino == o.st_ino)
      throw BadInput(out + ": is the same file as " + in + ", which is never overwritten");
  }
}

void write_out_file(const std::string& path, Paradigm paradigm) {
  int ok = paradigm == Paradigm::Bep ? write_bep_file("", path.c_str()) : write_koh_file("", path.c_str());
  if (ok == 0) throw BadInput(path + ": cannot be written: " + std::strerror(errno));
}
