// A listing of a dBASE III table for people: the header, the fields with
// their numbers (the numbers an input or target ID names), and the records.
#pragma once

#include <cstdio>
#include <string>

// Reads the table at path (read-only), one record at a time, and writes its
// listing to out as it goes. False, with a reason, when it cannot be read or
// is not a dBASE III table (only a table cut short or a failed read stops it
// part way); a failed write shows in ferror(out).
bool dbf_show(const std::string& path, std::FILE* out, std::string& error);
// The same from a stream open on a table (a file that can seek), which it
// closes; path is what the listing calls it.
bool dbf_show_stream(std::FILE* in, const std::string& path, std::FILE* out, std::string& error);
// The listing as one text.
bool dbf_show(const std::string& path, std::string& out, std::string& error);
