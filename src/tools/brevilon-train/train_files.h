// The files of a brevilon-train run: the net read as the program loads it,
// the table opened as the command line opens it, and OUT written as the
// program's save writes it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

enum class Paradigm { Bep, Koh };

// The program at start-up, before anything is loaded: both nets at their
// defaults and a screen that nobody sees.
void start_headless();
// Loads NET; BadInput when it cannot be read or holds no net. The tag read
// is returned in tag.
Paradigm load_net_file(const std::string& path, std::string* tag = nullptr);
// Opens TABLE as the command line does, record 1 loaded into the BEP net;
// BadInput with the reader's status in words when it does not open.
void open_table_file(const std::string& path);
// BadInput when OUT is the same file as one of the inputs, or a file a save
// would refuse (not a regular file, not writable).
void check_out_path(const std::string& out, const std::vector<std::string>& inputs);
// The same for the --log file, which is never an input nor OUT.
void check_log_path(const std::string& log, const std::string& out, const std::vector<std::string>& inputs);
// The path of the table open_table_file opened (its extension found).
std::string open_table_path();
// Writes the net of that paradigm to OUT (a new file, then renamed over).
void write_out_file(const std::string& path, Paradigm paradigm);
