// dBASE tables: any bytes open or are refused; every record of one that
// opens is read and handed to both record loaders.
#include <cstdio>
#include <cstring>
#include <vector>

#include "bep/bep_record_loader.h"
#include "core/app_state.h"
#include "dbase/dbf_reader.h"
#include "dbase/training_db.h"
#include "fuzz_session.h"
#include "kohonen/koh_record_loader.h"

namespace {
constexpr uint32_t kMaxRecords = 64;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  fuzzing::FuzzBackend backend;
  fuzzing::fresh_session(backend);
  std::vector<uint8_t> bytes(data, data + size);
  std::FILE* stream = fuzzing::memory_file(bytes.data(), bytes.size());
  if (stream == nullptr) return 0;
  DbfTable* table = new DbfTable{};
  table->path = "fuzz.dbf";
  if (dbf_open_stream(*table, stream) != kDbfOk) {
    delete table;  // the stream was closed by the refusal
    return 0;
  }
  // A header that runs past the end opens with no records: the file was cut.
  if (table->hdr.header_len > size && table->hdr.records != 0)
    fuzzing::finding("a table cut inside its header counts records");
  app.db_table = table;
  app.db_open = 1;
  char field[256];
  try {
    for (uint32_t r = 1; r <= table->hdr.records && r <= kMaxRecords; ++r) {
      app.db_record = static_cast<int16_t>(r);
      if (!db_read_current_record()) fuzzing::finding("a record the header counts does not read");
      for (int f = 1; f <= table->nfields; ++f) dbf_get_field(*table, f, field);
      bep_load_record();
      koh_load_record();
    }
  } catch (const platform::ScriptEnd&) {
    // A loader's message box waited for a key: the record was refused.
  }
  db_release();
  return 0;
}
