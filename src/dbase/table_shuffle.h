// Tables in a seeded random order: the order itself, and a table's records
// written to another in it. Batch presents records in the table's order, so
// a table sorted by class trains a net towards its last class.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The order the seed draws for n records (Fisher-Yates on a 64-bit
// Mersenne Twister, the same on every machine): place j holds record
// order[j] (both 0-based).
std::vector<uint32_t> shuffled_order(uint32_t n, uint32_t seed);
// The places of that order: places[order[j]] == j.
std::vector<uint32_t> order_places(const std::vector<uint32_t>& order);

// Writes in_path's records to out_path in the order the seed draws, the
// header as it was, new-then-rename; the description beside in_path goes
// beside out_path too. Holds only the order in memory.
bool dbf_shuffle(const std::string& in_path, const std::string& out_path, uint32_t seed, std::string& error);
