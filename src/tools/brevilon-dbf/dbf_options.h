// The values of brevilon-dbf import's options, each checked before use:
// BadInput, naming the option, for anything it cannot take.
#pragma once

#include <string>
#include <vector>

// "tab" and "\t" name the tab; otherwise exactly one byte, not a quote or
// a line end.
char parse_delimiter(const std::string& text);
// Column names and numbers; "2-5" stands for 2,3,4,5. Numbers lie in
// 1..128, the columns a table can have.
std::vector<std::string> parse_columns(const std::string& text, const std::string& option);
// "LO,HI": two numbers, LO below HI, each written with the scaled values'
// decimals within a number field.
void parse_scale_range(const std::string& text, double& lo, double& hi);
