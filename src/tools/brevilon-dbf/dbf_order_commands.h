// brevilon-dbf's commands that reorder and divide a table: shuffle and
// split. Each takes its arguments after the command's name and returns the
// exit status.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

int shuffle_command(const std::vector<std::string>& args);
int split_command(const std::vector<std::string>& args);

// A seed: a whole number in 0..4294967295; false for anything else.
bool parse_seed(const std::string& text, uint32_t& seed);
