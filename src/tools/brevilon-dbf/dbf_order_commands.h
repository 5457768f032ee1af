// brevilon-dbf's commands that reorder and divide a table: shuffle and
// split. Each takes its arguments, checked against its table entry, and
// returns the exit status; BadInput for what it cannot take.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct CommandArgs;
int run_shuffle(const CommandArgs& args);
int run_split(const CommandArgs& args);

// A seed: a whole number in 0..4294967295; false for anything else.
bool parse_seed(const std::string& text, uint32_t& seed);
