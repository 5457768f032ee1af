// A listing of a dBASE III table for people: the header, the fields with
// their numbers (the numbers an input or target ID names), and the records.
#pragma once

#include <string>

// Reads the table at path (read-only) and writes its listing into out.
// False, with a reason, when it cannot be read or is not a dBASE III table.
bool dbf_show(const std::string& path, std::string& out, std::string& error);
