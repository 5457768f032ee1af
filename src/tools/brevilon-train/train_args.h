// brevilon-train's command line: positional arguments, options with values,
// and the numbers they carry.
#pragma once

#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

// Bad input of any kind: one line on standard error, exit status 2.
struct BadInput : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct TrainArgs {
  std::vector<std::string> positional;
  std::map<std::string, std::string> values;  // "--cycles" -> "10"
  std::set<std::string> flags;                // "--randomize"

  bool has(const std::string& name) const { return values.count(name) != 0; }
  const std::string& value(const std::string& name) const { return values.at(name); }
};

// Splits args; value_options take the next argument, flag_options none.
// Anything else starting with "-" is an unknown option; after "--" every
// argument is positional.
TrainArgs parse_args(const std::vector<std::string>& args, const std::set<std::string>& value_options,
                     const std::set<std::string>& flag_options = {});

// A decimal integer within lo..hi, else BadInput naming the option.
long parse_int(const std::string& text, const std::string& name, long lo, long hi);
// A decimal number, else BadInput.
double parse_number(const std::string& text, const std::string& name);
// The items of text between its separators ("a,,b" is "a", "", "b").
std::vector<std::string> split_text(const std::string& text, char separator);
// "1-4,7,9": field numbers 1..99, at most 22 of them, in order.
std::vector<int> parse_field_list(const std::string& text, const std::string& name);
