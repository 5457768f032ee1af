#include "tools/brevilon-train/train_new.h"

#include <cmath>
#include <cstdio>
#include <ctime>
#include <memory>
#include <random>

#include "bep/bep_cells.h"
#include "bep/bep_dialog.h"
#include "bep/bep_operations.h"
#include "bep/bep_workspace_data.h"
#include "core/random_unit.h"
#include "kohonen/koh_dialogs.h"
#include "kohonen/koh_operations.h"
#include "platform/pc_keys.h"
#include "tools/brevilon-train/train_fields.h"
#include "tools/brevilon-train/train_settings.h"

namespace {
// The seed given, or one from the system's entropy source: two nets made in
// the same second differ, and the seed returned makes either again.
std::optional<uint32_t> seed_from(const TrainArgs& args, RandomState& random) {
  if (args.has("--seed")) {
    seed_random(random, static_cast<uint32_t>(parse_int(args.value("--seed"), "--seed", 0, 4294967295L)));
    return std::nullopt;
  }
  std::random_device entropy;
  const uint32_t seed = static_cast<uint32_t>(entropy());
  seed_random(random, seed);
  return seed;
}

constexpr double kMaxAlpha = 0.99999;

void warn(const std::string& line) { std::fprintf(stderr, "brevilon-train: warning: %s\n", line.c_str()); }

// Values the dialog takes but no net learns with are said, not refused.
void warn_of_bep_settings(const TrainArgs& args, double eta, double gain) {
  if (eta < 0)
    warn("--eta " + args.value("--eta") +
         " is stored as its size, as the dialog stores it; Eta lies in 0..1");
  else if (eta > 1)
    warn("an Eta above 1 (--eta " + args.value("--eta") + ") overshoots and seldom learns; Eta lies in 0..1");
  if (gain == 0)
    warn("a Sigmoid of 0 (--sigmoid " + args.value("--sigmoid") +
         ") makes every output the same: the net cannot learn");
}

// Row r of an ID column takes field list[r]; the rows past the list are
// masked with their partners, as F3 on their ID cells does.
void assign_rows(BepNet& net, int col, const std::vector<int>& fields) {
  for (int r = 0; r < kBepRows; ++r) {
    if (r < static_cast<int>(fields.size())) {
      std::string id = std::to_string(fields[r]);
      bep_commit_cell(net, r, col, key::Down, id.c_str());
    } else {
      bep_leave_cell(net, r, col, key::F3);
    }
  }
}

// The input and target fields a new BEP net is given: names resolved and
// every field checked against --table when it is given, and no field both
// an input and a target. Without --inputs, --table gives every other field
// that can feed a row.
void bep_fields(const TrainArgs& args, std::vector<int>& inputs, std::vector<int>& targets) {
  std::unique_ptr<FieldTable> table;
  if (args.has("--table")) table = std::make_unique<FieldTable>(args.value("--table"));
  const bool given_in = args.has("--inputs"), given_out = args.has("--targets");
  if (given_in) inputs = field_list(args.value("--inputs"), "--inputs", table.get());
  if (given_out) targets = field_list(args.value("--targets"), "--targets", table.get());
  if (!given_in && !given_out) {
    if (table) throw BadInput("--table checks the fields of --inputs and --targets; give --targets at least");
    return;  // the Standard net of the program, IDs 1-22 in both columns
  }
  if (!given_out)
    throw BadInput(
        "--inputs without --targets leaves the Out IDs at fields 1-22, which take in the inputs; "
        "give --targets");
  if (!given_in) {
    if (!table)
      throw BadInput(
          "--targets without --inputs leaves the In IDs at fields 1-22, which take in the targets; "
          "give --inputs, or --table TABLE for every other number field");
    inputs = other_number_fields(*table, targets);
    if (inputs.empty())
      throw BadInput("--table " + table->path() + " has no number field besides the targets");
  }
  refuse_shared_fields(inputs, targets, table.get());
}

// Shared by both paradigms, each passing its own fields and clamp functions. An option that is
// absent leaves the field as it stands.
void set_common_runs(const TrainArgs& args, int16_t& cycles, int16_t& passes, int16_t (*clamp_cycles)(long),
                     int16_t (*clamp_passes)(long)) {
  if (args.has("--cycles")) cycles = clamp_cycles(parse_int(args.value("--cycles"), "--cycles", 1, 999));
  if (args.has("--passes")) passes = clamp_passes(parse_int(args.value("--passes"), "--passes", 1, 9999));
}
}  // namespace

std::optional<uint32_t> make_new_bep(TrainState& state, const TrainArgs& args) {
  long layers = args.has("--layers") ? parse_int(args.value("--layers"), "--layers", 1, 4) : 4;
  std::vector<int> inputs, targets;
  bep_fields(args, inputs, targets);
  double eta = args.has("--eta") ? parse_number(args.value("--eta"), "--eta") : 0.5;
  double gain = args.has("--sigmoid") ? parse_number(args.value("--sigmoid"), "--sigmoid") : 1.0;

  // Standard: RNhB, which starts from the defaults.
  BepNet& n = state.bep;
  BepRunState& ws = state.bep_ws;
  const std::optional<uint32_t> drawn = seed_from(args, state.random);
  state.record = 1;
  bep_op_standard_net(n, state.random);
  ws.io_refresh = ws.quiet_run = 0;
  ws.need_rebuild = 1;
  bep_workspace_opening(n, ws);
  bep_workspace_refresh(n, ws, 0);
  // The highest layers switched off one by one from the layer bar.
  for (int layer = 4; layer > layers; --layer)
    if (layer_toggled(bep_op_toggle_layer(n, layer - 1))) ws.need_rebuild = 1;
  bep_workspace_refresh(n, ws, key::F10);
  // The hidden PEs past the count masked, as F3 on their ID cells does.
  if (args.has("--hidden")) {
    RunSettings hidden;
    parse_setting("--hidden", args.value("--hidden"), hidden);
    mask_hidden_pes(n, *hidden.hidden);
  }
  // The parameters as the dialog stores them.
  set_common_runs(args, n.batch_cycle, n.batch_dbase, bep_clamp_batch_cycle, bep_clamp_batch_dbase);
  n.eta = bep_limit_eta(eta);
  n.sig_gain = bep_limit_sig_gain(gain);
  // The IDs typed into the In and Out columns, the unused rows masked.
  if (!inputs.empty()) assign_rows(n, 1, inputs);
  if (!targets.empty()) assign_rows(n, 11, targets);
  bep_leave_cursor_cell(n, ws, key::Esc);
  // Said once every option has been taken: a refused one says nothing else.
  warn_of_bep_settings(args, eta, gain);
  return drawn;
}

std::optional<uint32_t> make_new_kohonen(TrainState& state, const TrainArgs& args) {
  KohNet& k = state.koh.net();
  if (args.has("--rows")) k.rows = koh_clamp_rows(parse_int(args.value("--rows"), "--rows", 1, 20));
  if (args.has("--cols")) k.cols = koh_clamp_cols(parse_int(args.value("--cols"), "--cols", 1, 49));
  set_common_runs(args, k.cycles, k.dbase_batches, koh_clamp_cycles, koh_clamp_dbase_batches);
  if (args.has("--alpha")) {
    // The dialog clamps Alpha to 0.99999 and keeps its size.
    const double alpha = parse_number(args.value("--alpha"), "--alpha");
    if (std::fabs(alpha) > kMaxAlpha)
      throw BadInput("--alpha lies in 0..0.99999, not " + args.value("--alpha"));
    k.alpha = koh_limit_ratio(alpha);
  }
  // A map made without rates could not learn (a Self rate of 0 defines no
  // neighbourhood): it gets a 5 x 5 one that organises small maps.
  if (!args.has("--rates")) {
    k.neighborhood.fill(0.0f);
    k.neighborhood[0] = koh_limit_rate(0.5);
    k.neighborhood[1] = koh_limit_rate(0.2);
    k.neighborhood[2] = koh_limit_rate(0.05);
  }
  // Weights kept at unit length by default: the winner is the PE whose
  // weights point the input's way, whatever the inputs' lengths.
  k.auto_pe_norm = args.has("--auto-pe-norm")
                       ? static_cast<int16_t>(parse_int(args.value("--auto-pe-norm"), "--auto-pe-norm", 0, 1))
                       : 1;
  if (args.has("--rates")) {
    const std::string& text = args.value("--rates");
    std::size_t at = 0;
    int i = 0;
    while (true) {
      if (i == kKohRates) throw BadInput("--rates takes at most 19 rates (Self, Square 1 .. Square 18)");
      std::size_t comma = text.find(',', at);
      const std::string item = text.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
      const double rate = parse_number(item, "--rates");
      // The dialog clamps a rate to -1..1.
      if (std::fabs(rate) > 1) throw BadInput("--rates: a rate lies in -1..1, not " + item);
      k.neighborhood[i++] = koh_limit_rate(rate);
      if (comma == std::string::npos) break;
      at = comma + 1;
    }
  }
  if (args.has("--inputs")) {
    std::unique_ptr<FieldTable> table;
    if (args.has("--table")) table = std::make_unique<FieldTable>(args.value("--table"));
    std::vector<int> fields = field_list(args.value("--inputs"), "--inputs", table.get());
    for (int line = 0; line < kKohLines; ++line) {
      if (line < static_cast<int>(fields.size()))
        set_text(k.inputs[line].id, std::to_string(fields[line]).c_str());
      else
        k.masked[line] = 1;
    }
  }
  const bool randomize = args.flag("--randomize");
  const std::optional<uint32_t> drawn = seed_from(args, state.random);
  if (randomize) koh_op_randomize_all(k, state.random);
  if (args.flag("--normalize")) koh_op_normalize_all(k);
  if (args.has("--alpha") && parse_number(args.value("--alpha"), "--alpha") < 0)
    warn("--alpha " + args.value("--alpha") + " is stored as its size, as the dialog stores it");
  // Only Randomize draws from the generator.
  return randomize ? drawn : std::nullopt;
}
