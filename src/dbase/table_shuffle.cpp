/*
 * Draws a seeded permutation of record numbers and copies a table's records through it. The
 * description is read before any copying, so a failed read stops the run early, and it is written
 * only once the new table is committed. The same seed and count give the same order.
 */
#include "dbase/table_shuffle.h"

#include <random>

#include "dbase/dbf_copy.h"
#include "dbase/import_sidecar.h"

namespace {
// A draw below n from the whole 64-bit range, without the bias of a plain
// remainder: draws in the short last stretch are thrown back.
uint64_t draw_below(std::mt19937_64& g, uint64_t n) {
  // This is 2^64 mod n: for n = 10 it is 6, so draws 0 to 5 are rejected and the rest divide
  // evenly among the remainders. n must not be 0.
  const uint64_t threshold = (0 - n) % n;
  while (true) {
    const uint64_t r = g();
    if (r >= threshold) return r % n;
  }
}
}  // namespace

std::vector<uint32_t> shuffled_order(uint32_t n, uint32_t seed) {
  std::vector<uint32_t> order(n);
  for (uint32_t i = 0; i < n; ++i) order[i] = i;
  std::mt19937_64 g(seed);
  for (uint32_t i = n; i > 1; --i) std::swap(order[i - 1], order[draw_below(g, i)]);
  return order;
}

// Order {2, 0, 1} gives places {1, 2, 0}.
std::vector<uint32_t> order_places(const std::vector<uint32_t>& order) {
  std::vector<uint32_t> places(order.size());
  for (uint32_t j = 0; j < order.size(); ++j) places[order[j]] = j;
  return places;
}

bool dbf_shuffle(const std::string& in_path, const std::string& out_path, uint32_t seed, std::string& error) {
  TableSidecar sidecar;
  bool described = false;
  if (!read_sidecar(in_path, sidecar, described, error)) return false;
  DbfSource source;
  if (!dbf_source_open(source, in_path, error)) return false;
  PendingReplace pending;
  if (!dbf_copy_records(source, shuffled_order(source.hdr.records, seed), pending, out_path, error))
    return false;
  if (!commit_replace(pending, &error)) return false;
  if (!described) return true;
  sidecar.shuffle_seed = seed;
  return write_sidecar(out_path, sidecar, error);
}
