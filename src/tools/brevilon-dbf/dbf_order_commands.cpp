#include "tools/brevilon-dbf/dbf_order_commands.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "core/replace_file.h"
#include "dbase/import_sidecar.h"
#include "dbase/table_shuffle.h"
#include "dbase/table_split.h"

namespace {
constexpr int kBadInput = 2;

int fail(const std::string& message) {
  std::fprintf(stderr, "brevilon-dbf: %s\n", message.c_str());
  return kBadInput;
}

// Positional arguments and the values of the options named; "--" ends the
// options. False, with the message, for an unknown option or a missing value.
bool split_args(const std::vector<std::string>& args, const std::vector<std::string>& value_options,
                std::vector<std::string>& paths, std::vector<std::pair<std::string, std::string>>& values,
                std::string& error) {
  bool options_end = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    bool known = false;
    for (const std::string& o : value_options) known = known || a == o;
    if (options_end) {
      paths.push_back(a);
    } else if (a == "--") {
      options_end = true;
    } else if (known) {
      if (i + 1 >= args.size()) {
        error = a + " needs a value";
        return false;
      }
      values.emplace_back(a, args[++i]);
    } else if (a.size() > 1 && a[0] == '-') {
      error = "unknown option " + a;
      return false;
    } else {
      paths.push_back(a);
    }
  }
  return true;
}

// Nothing is written over an input, nor twice.
bool distinct_outputs(const std::string& in, const std::vector<std::string>& outs, std::string& error) {
  for (std::size_t i = 0; i < outs.size(); ++i) {
    if (same_file(outs[i], in) || same_file(sidecar_path(outs[i]), in)) {
      error = outs[i] + ": is the same file as " + in + ", which is never overwritten";
      return false;
    }
    for (std::size_t k = 0; k < i; ++k)
      if (same_file(outs[i], outs[k])) {
        error = outs[i] + ": names the same file as " + outs[k];
        return false;
      }
    if (!check_replaceable(outs[i], &error) || !check_replaceable(sidecar_path(outs[i]), &error))
      return false;
  }
  return true;
}
}  // namespace

bool parse_seed(const std::string& text, uint32_t& seed) {
  if (text.empty() || text.size() > 10 || text.find_first_not_of("0123456789") != std::string::npos)
    return false;
  const unsigned long long v = std::strtoull(text.c_str(), nullptr, 10);
  if (v > 4294967295ull) return false;
  seed = static_cast<uint32_t>(v);
  return true;
}

int shuffle_command(const std::vector<std::string>& args) {
  std::vector<std::string> paths;
  std::vector<std::pair<std::string, std::string>> values;
  std::string error;
  if (!split_args(args, {"--seed"}, paths, values, error)) return fail(error);
  if (paths.size() != 2) return fail("shuffle takes IN OUT --seed S");
  uint32_t seed = 0;
  bool seeded = false;
  for (const auto& [option, value] : values) {
    if (!parse_seed(value, seed))
      return fail("--seed takes a whole number 0..4294967295, not \"" + value + "\"");
    seeded = true;
  }
  if (!seeded) return fail("shuffle needs --seed S: the same seed gives the same order");
  if (!distinct_outputs(paths[0], {paths[1]}, error)) return fail(error);
  if (!dbf_shuffle(paths[0], paths[1], seed, error)) return fail(error);
  std::printf("%s: shuffled with seed %u -> %s\n", paths[0].c_str(), seed, paths[1].c_str());
  return std::fflush(stdout) == 0 ? 0 : 1;
}

int split_command(const std::vector<std::string>& args) {
  std::vector<std::string> paths;
  std::vector<std::pair<std::string, std::string>> values;
  std::string error;
  if (!split_args(args, {"--test", "--seed", "--stratify"}, paths, values, error)) return fail(error);
  if (paths.size() != 3) return fail("split takes IN TRAIN TEST --test FRACTION --seed S [--stratify FIELD]");
  SplitOptions o;
  bool share = false, seeded = false;
  for (const auto& [option, value] : values) {
    if (option == "--test") {
      char* end = nullptr;
      o.test_share = std::strtod(value.c_str(), &end);
      if (value.empty() || *end != '\0' || !(o.test_share > 0.0 && o.test_share < 1.0))
        return fail("--test takes the share of records to test, between 0 and 1 (such as 0.3), not \"" +
                    value + "\"");
      share = true;
    } else if (option == "--seed") {
      if (!parse_seed(value, o.seed))
        return fail("--seed takes a whole number 0..4294967295, not \"" + value + "\"");
      seeded = true;
    } else {
      o.stratify = value;
    }
  }
  if (!share) return fail("split needs --test FRACTION, the share of the records the test table gets");
  if (!seeded) return fail("split needs --seed S: the same seed gives the same tables");
  if (!distinct_outputs(paths[0], {paths[1], paths[2]}, error)) return fail(error);
  SplitReport report;
  if (!dbf_split(paths[0], paths[1], paths[2], o, report, error)) return fail(error);
  std::printf("%s: %u records -> %s, %u records -> %s", paths[0].c_str(), report.train, paths[1].c_str(),
              report.test, paths[2].c_str());
  if (report.strata > 0)
    std::printf(" (%u values of %s in the same proportion)", report.strata, o.stratify.c_str());
  std::printf("\n");
  return std::fflush(stdout) == 0 ? 0 : 1;
}
