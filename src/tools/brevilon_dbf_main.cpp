// brevilon-dbf: makes training tables from CSV files and lists tables.
//   brevilon-dbf import CSV TABLE [options]
//   brevilon-dbf shuffle IN OUT --seed S
//   brevilon-dbf split IN TRAIN TEST --test FRACTION --seed S [--stratify FIELD]
//   brevilon-dbf show TABLE [--stats]
//   brevilon-dbf --help | --version
// "--" ends the options: what follows are file names.
// Bad input gets one line on standard error and exit status 2.
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "core/replace_file.h"
#include "core/version.h"
#include "dbase/csv_import.h"
#include "dbase/dbf_show.h"
#include "dbase/dbf_stats.h"
#include "dbase/import_sidecar.h"
#include "tools/brevilon-dbf/dbf_order_commands.h"

namespace {

constexpr int kBadInput = 2;

const char kUsage[] =
    "usage: brevilon-dbf import CSV TABLE [--delimiter C] [--decimal-comma] [--na LIST] [--date YYYYMMDD]\n"
    "                                     [--scale COLUMNS] [--scale-to LO,HI] [--one-hot COLUMNS]\n"
    "                                     [--logical-as-number] [--levels COLUMN=A,B,...]\n"
    "                                     [--drop-blank] [--shuffle SEED] [--like TABLE]\n"
    "       brevilon-dbf shuffle IN OUT --seed S\n"
    "       brevilon-dbf split IN TRAIN TEST --test FRACTION --seed S [--stratify FIELD]\n"
    "       brevilon-dbf show TABLE [--stats]\n"
    "       brevilon-dbf --help | --version\n"
    "The delimiter is a comma, or a semicolon when the header has semicolons and no comma;\n"
    "with semicolons (or --decimal-comma) a comma in a number is its decimal point.\n"
    "Empty cells and those of --na (default NA,NaN,null,.) are blank. COLUMNS are header\n"
    "names or column numbers (2-5 for 2,3,4,5), separated by commas. --scale writes the columns scaled from\n"
    "their minimum and maximum to 0..1 (or --scale-to); --one-hot adds a 0/1 field per value, in\n"
    "sorted order (--levels gives the order). TABLE.json beside TABLE records what import did;\n"
    "--like TRAIN imports new data with TRAIN's fields, ranges and levels. --shuffle, shuffle and\n"
    "split write the records in a seeded random order; split keeps --test's share for testing.\n";

int fail(const std::string& message) {
  std::fprintf(stderr, "brevilon-dbf: %s\n", message.c_str());
  return kBadInput;
}

int usage() {
  std::fputs(kUsage, stderr);
  return kBadInput;
}

// "tab" and "\t" name the tab; otherwise exactly one byte.
bool parse_delimiter(const std::string& text, char& delimiter) {
  if (text == "tab" || text == "\\t") {
    delimiter = '\t';
    return true;
  }
  if (text.size() != 1 || text[0] == '"' || text[0] == '\r' || text[0] == '\n') return false;
  delimiter = text[0];
  return true;
}

std::vector<std::string> split_list(const std::string& text) {
  std::vector<std::string> items;
  std::string item;
  for (char c : text) {
    if (c == ',') {
      items.push_back(item);
      item.clear();
    } else {
      item += c;
    }
  }
  items.push_back(item);
  return items;
}

// Column names and numbers; "2-5" stands for 2,3,4,5.
std::vector<std::string> column_list(const std::string& text) {
  std::vector<std::string> columns;
  for (const std::string& item : split_list(text)) {
    const size_t dash = item.find('-');
    const bool range = dash != std::string::npos && dash > 0 && dash + 1 < item.size() &&
                       item.find_first_not_of("0123456789-") == std::string::npos &&
                       item.find('-', dash + 1) == std::string::npos;
    if (!range) {
      columns.push_back(item);
      continue;
    }
    const int lo = std::stoi(item.substr(0, dash)), hi = std::stoi(item.substr(dash + 1));
    for (int c = lo; c <= hi && c <= 999; ++c) columns.push_back(std::to_string(c));
  }
  return columns;
}

// "LO,HI": two numbers, LO below HI, small enough for a number field.
bool parse_range(const std::string& text, double& lo, double& hi) {
  const std::vector<std::string> parts = split_list(text);
  if (parts.size() != 2) return false;
  double v[2];
  for (int i = 0; i < 2; ++i) {
    NumberShape shape;
    std::string plain;
    if (!csv_number(parts[i], shape, &plain)) return false;
    v[i] = std::strtod(plain.c_str(), nullptr);
    if (!std::isfinite(v[i]) || std::fabs(v[i]) > 1e9) return false;
  }
  lo = v[0];
  hi = v[1];
  return lo < hi;
}

const std::vector<std::string> kValueOptions = {
    "--delimiter", "--date", "--na", "--scale", "--scale-to", "--one-hot", "--levels", "--shuffle", "--like"};

// "COLUMN=A,B,C": the column and its levels.
bool parse_levels(const std::string& text, std::pair<std::string, std::vector<std::string>>& levels) {
  const size_t eq = text.find('=');
  if (eq == std::string::npos || eq == 0 || eq + 1 == text.size()) return false;
  levels = {text.substr(0, eq), split_list(text.substr(eq + 1))};
  return true;
}

bool takes_value(const std::string& a) {
  for (const std::string& o : kValueOptions)
    if (a == o) return true;
  return false;
}

std::string summary(const std::string& csv, const std::string& table, const CsvImportReport& r) {
  return csv + ": " + std::to_string(r.records) + " records, " +
         std::to_string(r.numeric + r.logical + r.text) + " fields (" + std::to_string(r.numeric) +
         " numeric, " + std::to_string(r.logical) + " logical, " + std::to_string(r.text) + " text), " +
         std::to_string(r.blank_cells) + " blank cells" +
         (r.dropped_rows > 0 ? ", " + std::to_string(r.dropped_rows) + " rows with a blank left out" : "") +
         (r.rounded_cells > 0 ? ", " + std::to_string(r.rounded_cells) + " numbers rounded" : "") + " -> " +
         table;
}

int import_command(const std::vector<std::string>& args) {
  std::vector<std::string> paths;
  CsvImportOptions options;
  options.delimiter = '\0';  // guessed from the header line
  DbfDate date = dbf_today();
  std::string like;
  bool options_end = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (options_end) {
      paths.push_back(a);
    } else if (a == "--") {
      options_end = true;  // file names follow, whatever they start with
    } else if (takes_value(a)) {
      if (i + 1 >= args.size()) return fail(a + " needs a value");
      const std::string& v = args[++i];
      if (a == "--delimiter" && !parse_delimiter(v, options.delimiter))
        return fail("--delimiter takes one character (or \"tab\"), not \"" + v + "\"");
      if (a == "--date" && !dbf_parse_date(v, date))
        return fail("--date takes a date YYYYMMDD between 1900 and 2155, not \"" + v + "\"");
      if (a == "--na") options.na = split_list(v);
      if (a == "--scale")
        for (const std::string& c : column_list(v)) options.scale.push_back(c);
      if (a == "--one-hot")
        for (const std::string& c : column_list(v)) options.one_hot.push_back(c);
      if (a == "--scale-to" && !parse_range(v, options.scale_lo, options.scale_hi))
        return fail("--scale-to takes LO,HI with LO below HI (such as -1,1), not \"" + v + "\"");
      if (a == "--levels") {
        options.levels.emplace_back();
        if (!parse_levels(v, options.levels.back()))
          return fail("--levels takes COLUMN=A,B,... (such as Species=setosa,versicolor,virginica), not \"" +
                      v + "\"");
      }
      uint32_t seed = 0;
      if (a == "--shuffle" && !parse_seed(v, seed))
        return fail("--shuffle takes a seed, a whole number 0..4294967295, not \"" + v + "\"");
      if (a == "--shuffle") options.shuffle_seed = seed;
      if (a == "--like") like = v;
    } else if (a == "--drop-blank") {
      options.drop_blank = true;
    } else if (a == "--decimal-comma") {
      options.decimal_comma = true;
    } else if (a == "--logical-as-number") {
      options.logical_as_number = true;
    } else if (a.size() > 1 && a[0] == '-' && a != "-") {
      return fail("unknown option " + a);
    } else {
      paths.push_back(a);
    }
  }
  if (paths.size() != 2) return usage();
  if (same_file(paths[0], paths[1]))
    return fail(paths[1] + ": is the same file as " + paths[0] + ", which is never overwritten");
  TableSidecar like_table;
  if (!like.empty()) {
    // The fields come from the other table, not from these options.
    if (!options.scale.empty() || !options.one_hot.empty() || !options.levels.empty() ||
        options.logical_as_number || options.scale_lo != 0.0 || options.scale_hi != 1.0)
      return fail("--like takes the fields, ranges and levels from " + like +
                  "; --scale, --scale-to, --one-hot, --levels and --logical-as-number do not go with it");
    std::string why;
    if (!read_table_description(like, like_table, why)) return fail(why);
    options.like = &like_table;
    options.like_name = like;
  }
  CsvError error;
  CsvImportReport report;
  if (!import_csv(paths[0], paths[1], options, date, error, &report)) {
    if (error.line > 0) return fail(paths[0] + ":" + std::to_string(error.line) + ": " + error.message);
    return fail(error.message);
  }
  for (const std::string& note : report.notes)
    std::fprintf(stderr, "brevilon-dbf: %s: %s\n", paths[0].c_str(), note.c_str());
  for (const std::string& range : report.ranges) std::printf("%s\n", range.c_str());
  for (const std::string& blanks : report.blanks) std::printf("%s\n", blanks.c_str());
  std::printf("%s\n", summary(paths[0], paths[1], report).c_str());
  return std::fflush(stdout) == 0 ? 0 : 1;
}

int show_command(const std::vector<std::string>& args) {
  std::vector<std::string> paths;
  bool stats = false;
  bool options_end = false;
  for (const std::string& a : args) {
    if (options_end)
      paths.push_back(a);
    else if (a == "--")
      options_end = true;
    else if (a == "--stats")
      stats = true;
    else if (a.size() > 1 && a[0] == '-')
      return fail("unknown option " + a);
    else
      paths.push_back(a);
  }
  if (paths.size() != 1) return usage();
  std::string error;
  if (!stats) {
    // Listed as it is read: memory stays flat whatever the table's size.
    if (!dbf_show(paths[0], stdout, error)) {
      std::fflush(stdout);
      return fail(paths[0] + ": " + error);
    }
    return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
  }
  std::string listing;
  if (!dbf_show_stats(paths[0], listing, error)) return fail(paths[0] + ": " + error);
  std::fwrite(listing.data(), 1, listing.size(), stdout);
  return std::fflush(stdout) == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return usage();
  const std::string command = argv[1];
  const std::vector<std::string> args(argv + 2, argv + argc);
  if (command == "import") return import_command(args);
  if (command == "show") return show_command(args);
  if (command == "shuffle") return shuffle_command(args);
  if (command == "split") return split_command(args);
  if (command == "--help" || command == "-h") {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (command == "--version") {
    std::printf("brevilon-dbf %s\n", kBrevilonVersion);
    return 0;
  }
  if (command.size() > 1 && command[0] == '-') fail("unknown option " + command);
  return usage();
}
