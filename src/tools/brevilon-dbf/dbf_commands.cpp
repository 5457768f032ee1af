/*
 * Carries out the import and show commands of brevilon-dbf and describes the whole program,
 * shuffle and split included, as one table of arguments, options and functions. dbf_command_line
 * hands that table to run_command_line, which picks the function and gives it the parsed
 * CommandArgs. Bad options and unusable input leave the functions here as BadInput, and a table
 * that cannot be written as WriteFailure, so a normal return is 0.
 */
#include "tools/brevilon-dbf/dbf_commands.h"

#include <unistd.h>

#include <cstdio>

#include "core/replace_file.h"
#include "dbase/csv_import.h"
#include "dbase/dbf_show.h"
#include "dbase/dbf_stats.h"
#include "dbase/import_sidecar.h"
#include "tools/brevilon-dbf/dbf_options.h"
#include "tools/brevilon-dbf/dbf_order_commands.h"
#include "tools/companion/command_errors.h"
#include "tools/companion/standard_input.h"

namespace {

// The field count is the sum of the three kinds: 4 numeric, 0 logical and 1 text read "5 fields (4
// numeric, 0 logical, 1 text)". Dropped rows and rounded numbers are mentioned only when there are
// some.
std::string summary(const std::string& csv, const std::string& table, const CsvImportReport& r) {
  return csv + ": " + std::to_string(r.records) + " records, " +
         std::to_string(r.numeric + r.logical + r.text) + " fields (" + std::to_string(r.numeric) +
         " numeric, " + std::to_string(r.logical) + " logical, " + std::to_string(r.text) + " text), " +
         std::to_string(r.blank_cells) + " blank cells" +
         (r.dropped_rows > 0 ? ", " + std::to_string(r.dropped_rows) + " rows with a blank left out" : "") +
         (r.rounded_cells > 0 ? ", " + std::to_string(r.rounded_cells) + " numbers rounded" : "") + " -> " +
         table;
}

// "COLUMN=A,B,C": the column and its levels.
std::pair<std::string, std::vector<std::string>> parse_levels(const std::string& text) {
  const size_t eq = text.find('=');
  // Both sides of the first "=" need at least one character, so "=a" and "Species=" are refused.
  if (eq == std::string::npos || eq == 0 || eq + 1 == text.size())
    throw BadInput("--levels takes COLUMN=A,B,... (such as Species=setosa,versicolor,virginica), not \"" +
                   text + "\"");
  // Only the first "=" divides: "Size=a=b,c" gives the column Size with the levels "a=b" and "c".
  return {text.substr(0, eq), split_text(text.substr(eq + 1), ',')};
}

// Every value checked before the CSV is read.
CsvImportOptions import_options(const CommandArgs& a, DbfDate& date) {
  CsvImportOptions options;
  options.delimiter = a.has("--delimiter") ? parse_delimiter(a.value("--delimiter")) : '\0';  // '\0': guessed
  // Today's date stands unless --date gives one; a date that does not parse ends the command and
  // does not fall back to today.
  date = dbf_today();
  if (a.has("--date") && !dbf_parse_date(a.value("--date"), date))
    throw BadInput("--date takes a date YYYYMMDD between 1900 and 2155, not \"" + a.value("--date") + "\"");
  if (a.has("--na")) options.na = split_text(a.value("--na"), ',');
  // Both options take column lists and may be repeated, so one loop serves them; the lists of all
  // occurrences are joined in the order given.
  for (const char* option : {"--scale", "--one-hot"}) {
    if (!a.has(option)) continue;
    std::vector<std::string>& columns = std::string(option) == "--scale" ? options.scale : options.one_hot;
    for (const std::string& v : a.all(option))
      for (const std::string& c : parse_columns(v, option)) columns.push_back(c);
  }
  // Without this option the range keeps its defaults, and run_import compares against 0 and 1 to
  // tell whether a range was asked for.
  if (a.has("--scale-to")) parse_scale_range(a.value("--scale-to"), options.scale_lo, options.scale_hi);
  options.decimal_comma = a.flag("--decimal-comma");
  options.logical_as_number = a.flag("--logical-as-number");
  // Each occurrence describes one column and becomes its own entry.
  if (a.has("--levels"))
    for (const std::string& v : a.all("--levels")) options.levels.push_back(parse_levels(v));
  options.drop_blank = a.flag("--drop-blank");
  if (a.has("--shuffle")) {
    uint32_t seed = 0;
    if (!parse_seed(a.value("--shuffle"), seed))
      throw BadInput("--shuffle takes a seed, a whole number 0..4294967295, not \"" + a.value("--shuffle") +
                     "\"");
    // Assigned only when the option is given. 0 is a valid seed, so it must not be used to mean
    // that no shuffle is wanted.
    options.shuffle_seed = seed;
  }
  return options;
}

// A descriptor taken over, closed at the end of the scope.
struct Descriptor {
  // A negative number means there is nothing to close. A copy of this struct would close the same
  // descriptor a second time, so it is to be used in place.
  int fd;
  ~Descriptor() {
    if (fd >= 0) close(fd);
  }
};

// Refuses whatever can be refused from the options and paths first, then imports, and reports only
// after success. The options hold a pointer to like_table, so both have to last until the import
// has returned.
int run_import(const CommandArgs& a) {
  const std::string &csv = a.positional[0], &table = a.positional[1];
  DbfDate date;
  CsvImportOptions options = import_options(a, date);
  // Writing the table would destroy the CSV it is made from. Standard input has no path to
  // compare, so it is left out of the test.
  if (!is_standard_stream(csv) && same_file(csv, table))
    throw BadInput(table + ": is the same file as " + csv + ", which is never overwritten");
  // Declared outside the block below because options.like only points at it.
  TableSidecar like_table;
  if (a.has("--like")) {
    // The test looks at resulting values, not at which options were typed: --scale-to 0,1 equals
    // the defaults and passes, while 0,2 is refused.
    const std::string& like = a.value("--like");
    // The fields come from the other table, not from these options.
    if (!options.scale.empty() || !options.one_hot.empty() || !options.levels.empty() ||
        options.logical_as_number || options.scale_lo != 0.0 || options.scale_hi != 1.0)
      throw BadInput("--like takes the fields, ranges and levels from " + like +
                     "; --scale, --scale-to, --one-hot, --levels and --logical-as-number do not go with it");
    std::string why;
    if (!read_table_description(like, like_table, why)) throw BadInput(why);
    options.like = &like_table;
    options.like_name = like;
  }
  CsvError error;
  CsvImportReport report;
  // csv stays the path to open; name is the form used in messages and in the summary.
  const std::string name = stream_name(csv);
  // The table is checked before standard input is taken, as before a file is read.
  std::string why;
  if (!check_replaceable(table, &why)) throw BadInput(why);
  bool ok;
  if (is_standard_stream(csv)) {
    // Closed when this block is left, also if the import throws.
    const Descriptor in{standard_input_file()};
    ok = import_csv_fd(in.fd, name, table, options, date, error, &report);
  } else {
    ok = import_csv(csv, table, options, date, error, &report);
  }
  if (!ok) {
    // A line above 0 gives the place, as in "data.csv:12: " before the message. With 0 the message
    // stands alone, without the name in front.
    const std::string message = error.line > 0
                                    ? name + ":" + std::to_string(error.line) + ": " + error.message
                                    : error.message;
    // A table that could not be written once the CSV was read is a failed
    // write; anything else is the input's.
    if (error.write_failed) throw WriteFailure(message);
    throw BadInput(message);
  }
  // Notes go to standard error, which leaves standard output to the ranges, the blanks and the
  // closing summary.
  for (const std::string& note : report.notes)
    std::fprintf(stderr, "brevilon-dbf: %s: %s\n", name.c_str(), note.c_str());
  for (const std::string& range : report.ranges) std::printf("%s\n", range.c_str());
  for (const std::string& blanks : report.blanks) std::printf("%s\n", blanks.c_str());
  std::printf("%s\n", summary(name, table, report).c_str());
  return 0;
}

// Chooses among four readers by two questions: listing or statistics, and standard input or a
// path. The listing is printed on the way, the statistics only when complete.
int run_show(const CommandArgs& a) {
  const std::string& path = a.positional[0];
  const std::string name = stream_name(path);
  std::string error;
  // Null means that the path is to be opened; both branches below choose their reader by it.
  std::FILE* in = nullptr;
  if (is_standard_stream(path)) in = standard_input_stream();
  if (!a.flag("--stats")) {
    // Listed as it is read: memory stays flat whatever the table's size.
    const bool ok = in != nullptr ? dbf_show_stream(in, name, stdout, error) : dbf_show(path, stdout, error);
    // Rows read before the failure may already be on standard output, since the listing is printed
    // while the table is read.
    if (!ok) throw BadInput(name + ": " + error);
    return 0;
  }
  // Minimum, maximum and mean are final only after the last record, so the text is collected here
  // and a failure prints none of it.
  std::string listing;
  const bool ok = in != nullptr ? dbf_show_stats_stream(in, name, listing, error)
                                : dbf_show_stats(path, listing, error);
  if (!ok) throw BadInput(name + ": " + error);
  // Written by its length, so a zero byte in the text would not cut it short.
  std::fwrite(listing.data(), 1, listing.size(), stdout);
  return 0;
}

// Repeats in words defaults that the importer applies, such as the list for --na and the range
// 0..1, so a changed default has to be changed here too.
const char kNotes[] =
    "CSV and TABLE to show may be - for standard input. The delimiter is a comma,\n"
    "or a semicolon when the header has semicolons and no comma; with semicolons\n"
    "(or --decimal-comma) a comma in a number is its decimal point. Empty cells and\n"
    "those of --na (default NA,NaN,null,.) are blank. COLUMNS are header names or\n"
    "column numbers (2-5 for 2,3,4,5), separated by commas. --scale writes the\n"
    "columns scaled from their minimum and maximum to 0..1 (or --scale-to);\n"
    "--one-hot adds a 0/1 field per value, in sorted order (--levels gives the\n"
    "order). --shuffle, shuffle and split write the records in a seeded random\n"
    "order.\n";
}  // namespace

// The arguments declared for a command set the order of positional in its function: for import,
// CSV is positional[0] and TABLE positional[1]. An option read in a function needs its entry here
// under the same spelling. The table is built on the first call and kept, so the reference stays
// valid until the program ends.
const ProgramSpec& dbf_program() {
  static const ProgramSpec program{
      "brevilon-dbf",
      {
          {"import",
           {{"CSV", ArgKind::InputFile}, {"TABLE", ArgKind::OutputFile}},
           {{"--delimiter", "C"},
            {"--decimal-comma", nullptr, ArgKind::Flag},
            {"--na", "LIST"},
            {"--date", "YYYYMMDD"},
            {"--scale", "COLUMNS"},
            {"--scale-to", "LO,HI"},
            {"--one-hot", "COLUMNS"},
            {"--logical-as-number", nullptr, ArgKind::Flag},
            {"--levels", "COLUMN=A,B,..."},
            {"--drop-blank", nullptr, ArgKind::Flag},
            {"--shuffle", "SEED"},
            {"--like", "TABLE", ArgKind::InputFile}},
           "A training table made from a CSV file or a table: numbers, logicals and text\n"
           "fields, named after the header; what became text is said on standard error.\n"
           "TABLE.json beside TABLE records what import did; --like TRAIN imports new\n"
           "data with TRAIN's fields, ranges and levels.",
           run_import},
          {"shuffle",
           {{"IN", ArgKind::InputFile}, {"OUT", ArgKind::OutputFile}},
           {{"--seed", "S"}},
           "The records of IN in the order seed S draws, written as OUT (the same seed,\n"
           "the same order), with IN's description.",
           run_shuffle},
          {"split",
           {{"IN", ArgKind::InputFile}, {"TRAIN", ArgKind::OutputFile}, {"TEST", ArgKind::OutputFile}},
           {{"--test", "FRACTION"}, {"--seed", "S"}, {"--stratify", "FIELD"}},
           "IN's records divided into TRAIN and TEST, --test's share of them in TEST\n"
           "(each value of --stratify's field in the same proportion), seeded.",
           run_split},
          {"show",
           {{"TABLE", ArgKind::InputFile}},
           {{"--stats", nullptr, ArgKind::Flag}},
           "TABLE listed with its field numbers (the IDs to type for inputs and\n"
           "targets), or with --stats each number field's minimum, maximum and mean.",
           run_show},
      },
      kNotes};
  return program;
}

int dbf_command_line(const std::vector<std::string>& args) { return run_command_line(dbf_program(), args); }
