// The figures of a table's number fields a user checks before training:
// minimum, maximum, mean and how many records leave the field blank.
#pragma once

#include <cstdio>
#include <string>

// Reads the table at path a record at a time and writes the listing into
// out. False, with a reason, when it cannot be read or is not a table.
bool dbf_show_stats(const std::string& path, std::string& out, std::string& error);
// The same from a stream open on a table, which it closes; path is what the
// listing calls it.
bool dbf_show_stats_stream(std::FILE* stream, const std::string& path, std::string& out, std::string& error);
