// Arbitrary and spoilt tables through the reader and the loaders: nothing
// may read or write outside the descriptors, the record buffer or the
// caller's field text. The sanitizer build checks every access.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "bep/bep_record_loader.h"
#include "bep/bep_session.h"
#include "core/app_state.h"
#include "dbase/dbf_reader.h"
#include "dbase/field_assignment.h"
#include "dbase/training_db.h"
#include "kohonen/koh_record_loader.h"
#include "kohonen/koh_session.h"
#include "support/dbf_bytes.h"

using namespace testing_support;

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr int kInputs = 500000;  // the normal build runs the full million
#else
constexpr int kInputs = 1000000;
#endif

constexpr uint8_t kCanary = 0xA5;
constexpr size_t kGuard = 8;

// Good tables for spoil() to start from: three fixtures and three small tables built here, one of
// them without fields or records. Cutting them to 600 bytes keeps each input short and can leave a
// header that promises more than the data holds.
std::vector<std::vector<uint8_t>> seeds() {
  std::vector<std::vector<uint8_t>> s;
  for (const char* f : {"numbers.dbf", "memo.dbf", "shapelib.dbf"})
    s.push_back(read_file_bytes(dbase_fixture(f)));
  s.push_back(dbf_bytes({{"A", 'N', 3}, {"B", 'L', 1}}, {"  1T", " -2F", "3.5?"}));
  s.push_back(dbf_bytes({{"C", 'C', 5}}, {"hello"}, 0x83));
  s.push_back(dbf_bytes({}, {}));
  for (auto& b : s)
    if (b.size() > 600) b.resize(600);
  return s;
}

void spoil(std::vector<uint8_t>& b, std::mt19937& rng) {
  // Guards against a remainder by zero; otherwise the result lies in 0 to n - 1.
  auto pick = [&](uint32_t n) { return n == 0 ? 0u : static_cast<uint32_t>(rng() % n); };
  // Sizes at or next to places where the header arithmetic changes: 65, 97 and 129 are the header
  // lengths for one, two and three fields, 32 + 32n + 1.
  const uint16_t sizes[] = {0, 1, 2, 31, 32, 33, 34, 64, 65, 97, 129, 255, 256, 8225, 65535};
  int edits = 1 + static_cast<int>(pick(4));
  for (int e = 0; e < edits; ++e) {
    // The edits below write up to byte 11 and pick an index below the size, so an earlier cut to
    // fewer than 12 bytes has to be made good first.
    if (b.size() < 12) b.resize(12, 0);
    switch (pick(8)) {
      case 0: b[pick(static_cast<uint32_t>(b.size()))] = static_cast<uint8_t>(rng()); break;
      case 1: put_le16(b, 8, pick(2) ? sizes[pick(15)] : static_cast<uint16_t>(rng())); break;
      case 2: put_le16(b, 10, pick(2) ? sizes[pick(15)] : static_cast<uint16_t>(rng())); break;
      case 3: put_le32(b, 4, pick(2) ? pick(8) : static_cast<uint32_t>(rng())); break;
      case 4: {
        size_t at = 32 + 32 * pick(8) + 16;  // a field length
        if (at < b.size()) b[at] = static_cast<uint8_t>(rng());
        break;
      }
      // May cut to nothing. If this is the last edit, the vector is returned empty and the caller
      // must handle that.
      case 5: b.resize(pick(static_cast<uint32_t>(b.size()) + 1)); break;
      case 6: b.resize(b.size() + pick(64), static_cast<uint8_t>(rng())); break;
      default: b[0] = pick(2) ? 0x03 : 0x83; break;
    }
  }
}

std::vector<uint8_t> random_bytes(std::mt19937& rng) {
  std::vector<uint8_t> b(rng() % 160);
  for (auto& x : b) x = static_cast<uint8_t>(rng());
  // Mostly past the version and date checks, so that the rest is reached.
  if (b.size() > 3 && rng() % 4 != 0) {
    b[0] = rng() % 2 ? 0x03 : 0x83;
    b[2] = static_cast<uint8_t>(1 + rng() % 12);
  }
  return b;
}

void read_everything(DbfTable& t, std::mt19937& rng) {
  char out[kFieldTextSize + kGuard];
  // For a table of fewer than 40 records the loop also tries the number just past the end, as it
  // always tries 0. Adding 1 only below 40 keeps a count of 0xFFFFFFFF from wrapping.
  uint32_t last = t.hdr.records < 40 ? t.hdr.records + 1 : 40;
  for (uint32_t n = 0; n <= last; ++n) {
    int16_t status = dbf_read_record(t, n);
    ASSERT_TRUE(status == 0 || status == 105);
    for (int i = -1; i <= t.nfields + 1; ++i) {
      // Field numbers start at 1. The numbers -1, 0 and nfields + 1 name no field and must give an
      // empty text, so their terminator is expected at out[0].
      size_t len = i >= 1 && i <= t.nfields ? t.fields[i - 1].length : 0;
      // Bytes past the terminator must stay as they were.
      std::memset(out + len + 1, kCanary, kGuard);
      dbf_get_field(t, i, out);
      ASSERT_EQ(out[len], '\0');
      for (size_t k = len + 1; k < len + 1 + kGuard; ++k) ASSERT_EQ(static_cast<uint8_t>(out[k]), kCanary);
    }
  }
  if (rng() % 4 == 0) {
    // The loaders and the stepping on the same table.
    app.db_open = 1;
    app.db_table = &t;
    app.db_record = static_cast<int16_t>(rng());
    db_step(static_cast<int>(rng() % 2));
    bep_load_record();
    koh_load_record();
    // The table belongs to the caller's loop and is gone after this input, so the global state
    // must not keep pointing at it.
    app.db_open = 0;
    app.db_table = nullptr;
  }
}

TEST(DbfFuzz, ArbitraryBytesStayWithinBounds) {
  // A fixed seed gives the same inputs on each run, so a failure can be repeated.
  std::mt19937 rng(20240517);
  auto base = seeds();
  char ids[8];
  for (int r = 0; r < kBepRows; ++r) {
    std::snprintf(ids, sizeof ids, "%d", r % 7);
    set_text(bep_net.cell_text[r][1], ids);
    set_text(bep_net.cell_text[r][11], ids);
    set_text(koh_net.inputs[r].id, ids);
  }
  int opened = 0;
  for (int k = 0; k < kInputs; ++k) {
    std::vector<uint8_t> bytes = rng() % 3 == 0 ? random_bytes(rng) : base[rng() % base.size()];
    if (bytes.size() > 12 || rng() % 3 != 0) spoil(bytes, rng);
    // fmemopen may refuse a buffer of size 0, so an empty input becomes a single zero byte.
    if (bytes.empty()) bytes.push_back(0);
    // The stream reads straight from bytes, which must therefore stay unchanged and alive until
    // the table is closed.
    std::FILE* f = fmemopen(bytes.data(), bytes.size(), "rb");
    ASSERT_NE(f, nullptr);
    DbfTable t;
    int16_t status = dbf_open_stream(t, f);
    ASSERT_TRUE(status == 0 || status == 11) << status;
    if (status != 0) {
      // A refused table must hold no buffers, since this path goes on without closing it.
      ASSERT_EQ(t.fields, nullptr);
      ASSERT_EQ(t.rec_buf, nullptr);
      continue;
    }
    ++opened;
    read_everything(t, rng);
    // A fatal check inside read_everything() leaves only that function, so the failure has to be
    // looked for here to stop the run.
    if (HasFatalFailure()) return;
    // The masks are cleared so that what the loaders marked for this table does not carry over to
    // the next.
    bep_net.cell_mask.fill({});
    koh_net.masked.fill(0);
    dbf_close(t);
  }
  // Enough of them got past the header to exercise the records.
  EXPECT_GT(opened, kInputs / 10);
}

}  // namespace
