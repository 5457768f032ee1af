/*
 * Runs the commands that write a table's records in a new order or divide them over two tables.
 * Both follow the same path: read and check the options, make sure no output would replace the
 * input or another output, then hand the work to the dbase library and print one line of result.
 * Failures at each stage surface as BadInput, so a normal return is 0. The output checks have to
 * come before the library call, since that call does the writing.
 */
#include "tools/brevilon-dbf/dbf_order_commands.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "core/replace_file.h"
#include "dbase/import_sidecar.h"
#include "dbase/table_shuffle.h"
#include "dbase/table_split.h"
#include "tools/companion/command_errors.h"
#include "tools/companion/command_table.h"

namespace {
// Nothing is written over an input, nor twice.
bool distinct_outputs(const std::string& in, const std::vector<std::string>& outs, std::string& error) {
  // Each output is compared with the input, both directly and through its sidecar path, because a
  // sidecar is a file beside the output that could itself be the input. It is then compared with
  // the outputs before it, so for {train, test} the pair is tested once, when i is 1. The first
  // problem found fills error and ends the check.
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
  // Digits alone are allowed, which shuts out the signs and leading spaces strtoull would take.
  // Ten characters reach at most 9999999999, so the conversion cannot overflow. Leading zeros
  // count towards the ten.
  if (text.empty() || text.size() > 10 || text.find_first_not_of("0123456789") != std::string::npos)
    return false;
  const unsigned long long v = std::strtoull(text.c_str(), nullptr, 10);
  // Ten digits can still exceed 32 bits: 4294967296 gets this far and is refused here, before the
  // cast could wrap it to 0. On false, seed is left unchanged.
  if (v > 4294967295ull) return false;
  seed = static_cast<uint32_t>(v);
  return true;
}

int run_shuffle(const CommandArgs& a) {
  const std::string &in = a.positional[0], &out = a.positional[1];
  uint32_t seed = 0;
  if (!a.has("--seed")) throw BadInput("shuffle needs --seed S: the same seed gives the same order");
  if (!parse_seed(a.value("--seed"), seed))
    throw BadInput("--seed takes a whole number 0..4294967295, not \"" + a.value("--seed") + "\"");
  std::string error;
  // Made after the seed is known to be good and before dbf_shuffle, so a clash of names is
  // reported with nothing yet written.
  if (!distinct_outputs(in, {out}, error)) throw BadInput(error);
  if (!dbf_shuffle(in, out, seed, error)) throw BadInput(error);
  std::printf("%s: shuffled with seed %u -> %s\n", in.c_str(), seed, out.c_str());
  return 0;
}

int run_split(const CommandArgs& a) {
  const std::string &in = a.positional[0], &train = a.positional[1], &test = a.positional[2];
  SplitOptions o;
  if (!a.has("--test"))
    throw BadInput("split needs --test FRACTION, the share of the records the test table gets");
  const std::string& share = a.value("--test");
  char* end = nullptr;
  o.test_share = std::strtod(share.c_str(), &end);
  // The range is tested as a negated "inside", which also refuses a NaN that strtod accepted.
  // Exactly 0 and exactly 1 are refused. *end catches trailing text, as in "0.3x".
  if (share.empty() || *end != '\0' || !(o.test_share > 0.0 && o.test_share < 1.0))
    throw BadInput("--test takes the share of records to test, between 0 and 1 (such as 0.3), not \"" +
                   share + "\"");
  if (!a.has("--seed")) throw BadInput("split needs --seed S: the same seed gives the same tables");
  if (!parse_seed(a.value("--seed"), o.seed))
    throw BadInput("--seed takes a whole number 0..4294967295, not \"" + a.value("--seed") + "\"");
  // Without the option, o.stratify keeps the default of SplitOptions.
  if (a.has("--stratify")) o.stratify = a.value("--stratify");
  std::string error;
  if (!distinct_outputs(in, {train, test}, error)) throw BadInput(error);
  SplitReport report;
  if (!dbf_split(in, train, test, o, report, error)) throw BadInput(error);
  std::printf("%s: %u records -> %s, %u records -> %s", in.c_str(), report.train, train.c_str(), report.test,
              test.c_str());
  // The line is printed in parts: the stratification note is added when the report counts at least
  // one stratum, and the newline comes last in either case.
  if (report.strata > 0)
    std::printf(" (%u values of %s in the same proportion)", report.strata, o.stratify.c_str());
  std::printf("\n");
  return 0;
}
