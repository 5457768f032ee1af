/*
 * Turns the option lists into axes and maps a run number to one value per axis. A run's settings
 * follow from its number and the grid alone, so threads and shards can share out numbers without
 * exchanging settings. sweep_grid tests every value once while it builds the grid; settings_of
 * parses the chosen ones again for the run at hand.
 */
#include "tools/brevilon-train/train_sweep_grid.h"

#include <algorithm>

namespace {
// Far more than a machine trains in a day, and far from any overflow.
constexpr int64_t kMostRuns = 1'000'000;

// "1-20,25": every seed of the ranges, in order.
std::vector<std::string> seed_values(const std::string& text) {
  std::vector<std::string> seeds;
  for (const std::string& item : split_text(text, ',')) {
    // The search starts at 1 so that a leading minus is not taken for a range: "1-20" splits at
    // index 1, while "-5" goes whole to parse_int, below its lower limit of 0.
    const std::size_t dash = item.find('-', 1);
    const long first = parse_int(item.substr(0, dash), "--seeds", 0, 4294967295L);
    const long last = dash == std::string::npos ? first
                                                : parse_int(item.substr(dash + 1), "--seeds", 0, 4294967295L);
    if (last < first) throw BadInput("--seeds: the range " + item + " runs backwards");
    // Tested before the loop, so that 0-4294967295 is refused without filling memory; 0-999999
    // still passes.
    if (last - first >= kMostRuns)
      throw BadInput("--seeds: the range " + item + " holds more seeds than a sweep runs");
    for (long s = first; s <= last; ++s) seeds.push_back(std::to_string(s));
  }
  return seeds;
}
}  // namespace

// The order here, not that of the command line, is the order of the axes and so fixes the run
// numbers.
const std::vector<std::string>& sweep_list_options() {
  static const std::vector<std::string> options = {"--seeds",  "--grid",       "--eta",   "--gain",
                                                   "--hidden", "--rate-scale", "--alpha", "--auto-pe-norm",
                                                   "--cycles", "--passes"};
  return options;
}

int64_t SweepGrid::runs() const {
  int64_t n = 1;
  for (const SweepAxis& a : axes) n *= static_cast<int64_t>(a.values.size());
  return n;
}

std::vector<std::string> SweepGrid::values_of(int64_t run) const {
  std::vector<std::string> values(axes.size());
  // The last axis varies fastest. With seeds 1 to 3 and etas 0.1 and 0.2, run 3 takes eta index 3
  // % 2 = 1, which is 0.2, then seed index (3 / 2) % 3 = 1, which is 2.
  for (std::size_t i = axes.size(); i-- > 0;) {
    const auto size = static_cast<int64_t>(axes[i].values.size());
    values[i] = axes[i].values[static_cast<std::size_t>(run % size)];
    run /= size;
  }
  return values;
}

RunSettings SweepGrid::settings_of(int64_t run) const {
  RunSettings s;
  const std::vector<std::string> values = values_of(run);
  for (std::size_t i = 0; i < axes.size(); ++i) parse_setting(axes[i].option, values[i], s);
  return s;
}

SweepGrid sweep_grid(const TrainArgs& args, Paradigm paradigm) {
  SweepGrid grid;
  for (const std::string& option : sweep_list_options()) {
    if (!args.has(option)) continue;
    const std::string setting = option == "--seeds" ? "--seed" : option;
    if (paradigm == Paradigm::Koh && is_bep_option(setting))
      throw BadInput(option + " is a setting of BEP nets; this is a Kohonen net");
    if (paradigm == Paradigm::Bep && is_koh_option(setting))
      throw BadInput(option + " is a setting of Kohonen nets; this is a BEP net");
    SweepAxis axis{setting, option == "--seeds" ? seed_values(args.value(option))
                                                : split_text(args.value(option), ',')};
    RunSettings scratch;
    for (const std::string& value : axis.values) {
      if (value.empty()) throw BadInput(option + " lists an empty value: \"" + args.value(option) + "\"");
      parse_setting(setting, value, scratch);
    }
    grid.axes.push_back(std::move(axis));
    // Checked after each axis, so the product is stopped before further lists can multiply it.
    if (grid.runs() > kMostRuns)
      throw BadInput("the lists make more than " + std::to_string(kMostRuns) + " runs; split the sweep");
  }
  if (grid.axes.empty())
    throw BadInput(
        "sweep needs a list of settings to try (--seeds, --eta, --passes, ...); batch trains one net");
  return grid;
}

Shard parse_shard(const std::string& text) {
  const std::size_t slash = text.find('/');
  if (slash == std::string::npos) throw BadInput("--shard takes I/N, such as 0/4, not \"" + text + "\"");
  Shard s;
  s.count = parse_int(text.substr(slash + 1), "--shard N", 1, kMostRuns);
  s.index = parse_int(text.substr(0, slash), "--shard I", 0, kMostRuns);
  if (s.index >= s.count)
    throw BadInput("--shard " + text + ": I runs from 0 to N-1, so shard " + std::to_string(s.index) +
                   " is none of " + std::to_string(s.count));
  return s;
}
