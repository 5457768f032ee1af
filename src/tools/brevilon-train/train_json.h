// brevilon-train export and import: a net file as JSON (or CSV) on standard
// output, and a net file built from such JSON.
#pragma once

#include <string>

// Writes NET ("-": standard input) as "json" or "csv" to standard output;
// BadInput when NET is no whole net file the program loads, a WriteFailure
// when standard output cannot be written.
void export_net(const std::string& net_path, const std::string& format);
// Builds OUT from the JSON file ("-": standard input); BadInput, with OUT
// untouched, when the JSON is not a net the program can load, a
// WriteFailure when OUT cannot be written.
void import_net(const std::string& json_path, const std::string& out_path);
