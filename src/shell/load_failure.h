// Why a net or a table named on the command line did not load, in a few
// words for standard error.
#pragma once

#include <string>

// "not found", "a directory, not a file", "not a net file" ...
std::string why_net_not_loaded(const std::string& path);
// The same for the table file the loader tried ("not a dBASE III table" ...).
std::string why_table_not_loaded(const std::string& path);
