// The files of a brevilon-train run and the nets it holds: the net read as
// the program loads it, the table opened as the command line opens it, and
// OUT written as the program's save writes it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "bep/bep_net.h"
#include "bep/bep_session.h"
#include "core/random_unit.h"
#include "dbase/dbf_reader.h"
#include "dbase/table_cursor.h"
#include "kohonen/koh_net.h"

enum class Paradigm { Bep, Koh };

// What the program holds that a run reaches, held apart from any session:
// both nets, the BEP workspace's words, the generator and the open table.
// A new one is the program at start-up, before anything is loaded: both
// nets at their defaults and the record number at 1.
struct TrainState {
  TrainState();
  ~TrainState();
  TrainState(const TrainState&) = delete;
  TrainState& operator=(const TrainState&) = delete;

  TableCursor cursor() { return {table, record}; }

  Paradigm paradigm = Paradigm::Bep;
  BepNet bep;
  BepRunState bep_ws;
  OwnedKohNet koh;
  RandomState random;
  DbfTable table;
  bool table_open = false;
  int32_t record = 1;
};

// The bytes of NET ("-": standard input), one more than the largest net at
// most; BadInput when it cannot be read.
std::string read_net_bytes(const std::string& path);
// Loads the bytes of NET into the state as the program loads a net file;
// BadInput, naming path, when they hold no net it takes. The tag read is
// returned in tag.
Paradigm load_net_bytes(TrainState& state, const std::string& bytes, const std::string& path,
                        std::string* tag = nullptr);
// Both: NET read and loaded.
Paradigm load_net_file(TrainState& state, const std::string& path, std::string* tag = nullptr);
// Whether the bytes of a net file make a net the program takes (they are
// loaded into the state when they do).
bool load_net_image(TrainState& state, const uint8_t* data, std::size_t size);
// Opens TABLE as the command line does, record 1 loaded into the BEP net;
// BadInput with the reader's status in words when it does not open. "-"
// is a table read from standard input.
void open_table_file(TrainState& state, const std::string& path);
// BadInput when OUT is the same file as one of the inputs, or a file a save
// would refuse (not a regular file, not writable). An input "-" is
// standard input, never OUT.
void check_out_path(const std::string& out, const std::vector<std::string>& inputs);
// The same for the --log file, which is never an input nor OUT ("-" is
// standard output).
void check_log_path(const std::string& log, const std::string& out, const std::vector<std::string>& inputs);
// The path of the table open_table_file opened (its extension found).
std::string open_table_path(const TrainState& state);
// The whole of a file of at most limit bytes ("-": standard input); BadInput
// when it cannot be read or is larger.
std::string read_whole_file(const std::string& path, std::size_t limit);
// Writes the net of that paradigm to OUT (a new file, then renamed over);
// a WriteFailure when it cannot.
void write_out_file(const TrainState& state, const std::string& path, Paradigm paradigm);
