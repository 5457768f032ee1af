// brevilon-dbf: makes training tables from CSV files and lists tables.
//   brevilon-dbf import CSV TABLE [--delimiter C] [--date YYYYMMDD]
//   brevilon-dbf show TABLE
// "--" ends the options: what follows are file names.
// Bad input gets one line on standard error and exit status 2.
#include <cstdio>
#include <string>
#include <vector>

#include "dbase/csv_import.h"
#include "dbase/dbf_show.h"

namespace {

constexpr int kBadInput = 2;

const char kUsage[] =
    "usage: brevilon-dbf import CSV TABLE [--delimiter C] [--date YYYYMMDD]\n"
    "       brevilon-dbf show TABLE\n";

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

int import_command(const std::vector<std::string>& args) {
  std::vector<std::string> paths;
  char delimiter = ',';
  DbfDate date = dbf_today();
  bool options = true;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (options && a == "--") {
      options = false;  // file names follow, whatever they start with
    } else if (options && (a == "--delimiter" || a == "--date")) {
      if (i + 1 >= args.size()) return fail(a + " needs a value");
      const std::string& v = args[++i];
      if (a == "--delimiter" && !parse_delimiter(v, delimiter))
        return fail("--delimiter takes one character (or \"tab\"), not \"" + v + "\"");
      if (a == "--date" && !dbf_parse_date(v, date))
        return fail("--date takes a date YYYYMMDD between 1900 and 2155, not \"" + v + "\"");
    } else if (options && a.size() > 1 && a[0] == '-' && a != "-") {
      return fail("unknown option " + a);
    } else {
      paths.push_back(a);
    }
  }
  if (paths.size() != 2) return usage();
  CsvError error;
  if (!import_csv(paths[0], paths[1], delimiter, date, error)) {
    if (error.line > 0) return fail(paths[0] + ":" + std::to_string(error.line) + ": " + error.message);
    return fail(error.message);
  }
  return 0;
}

int show_command(std::vector<std::string> args) {
  if (!args.empty() && args[0] == "--") args.erase(args.begin());
  if (args.size() != 1) return usage();
  std::string error;
  if (!dbf_show(args[0], stdout, error)) {
    std::fflush(stdout);
    return fail(args[0] + ": " + error);
  }
  return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return usage();
  const std::string command = argv[1];
  const std::vector<std::string> args(argv + 2, argv + argc);
  if (command == "import") return import_command(args);
  if (command == "show") return show_command(args);
  if (command == "--help" || command == "-h") {
    std::fputs(kUsage, stdout);
    return 0;
  }
  return usage();
}
