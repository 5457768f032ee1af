// What show prints, from any bytes: as a table (brevilon-dbf show and show
// --stats), or, with a net's tag, as a net (brevilon-train show). A table is
// listed or refused with a reason; one the reader opens has its statistics;
// nothing crashes on the way.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "dbase/dbf_reader.h"
#include "dbase/dbf_show.h"
#include "dbase/dbf_stats.h"
#include "fuzz_session.h"
#include "netfiles/net_decode.h"
#include "tools/brevilon-train/train_files.h"
#include "tools/brevilon-train/train_show.h"

namespace {
// The listing goes nowhere; it only has to be made.
std::FILE* nowhere = nullptr;
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  nowhere = std::fopen("/dev/null", "w");
  // brevilon-train show prints to standard output.
  const int null_fd = open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (nowhere == nullptr || null_fd < 0) return 1;
  dup2(null_fd, STDOUT_FILENO);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (net_kind(data, size) != NetKind::None) {
    auto state = std::make_unique<TrainState>();
    if (load_net_image(*state, data, size))
      show_net(*state, std::string(reinterpret_cast<const char*>(data), 8), false);
    return 0;
  }
  std::string error;
  std::FILE* shown = fuzzing::memory_file(data, size);
  if (shown == nullptr) return 0;
  const bool listed = dbf_show_stream(shown, "t.dbf", nowhere, error);
  if (!listed && error.empty()) fuzzing::finding("a table refused without a reason");

  std::FILE* counted = fuzzing::memory_file(data, size);
  if (counted == nullptr) return 0;
  std::string stats;
  const bool figured = dbf_show_stats_stream(counted, "t.dbf", stats, error);
  // The statistics read the table as the reader does.
  std::FILE* opened = fuzzing::memory_file(data, size);
  if (opened == nullptr) return 0;
  DbfTable table;
  const bool opens = dbf_open_stream(table, opened) == kDbfOk;
  if (opens) dbf_close(table);
  if (opens != figured) fuzzing::finding("the statistics refuse a table the reader opens, or take another");
  return 0;
}
