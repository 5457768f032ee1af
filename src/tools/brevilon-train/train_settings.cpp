/*
 * Parses the training settings given as options and applies them to a net. parse_setting turns one
 * option's text into a field of RunSettings, and apply_settings later copies the fields that are
 * set into the BEP or Kohonen net, leaving the rest of the net's values alone. check_paradigm
 * works on the raw arguments and refuses options that belong to the other kind of net. Range
 * errors surface as BadInput during parsing, and the clamp and limit functions are applied again
 * when a value is stored.
 */
#include "tools/brevilon-train/train_settings.h"

#include <algorithm>

#include "bep/bep_cells.h"
#include "bep/bep_dialog.h"
#include "bep/bep_operations.h"
#include "kohonen/koh_dialogs.h"
#include "kohonen/koh_operations.h"
#include "platform/pc_keys.h"

namespace {
// An option in neither list, such as --cycles, --passes or --seed, passes check_paradigm for both
// kinds of net. A new setting for one kind has to be added here, to setting_options and to
// parse_setting.
const std::vector<std::string> kBepOptions = {"--eta", "--gain", "--hidden"};
const std::vector<std::string> kKohOptions = {"--grid", "--rate-scale", "--alpha", "--auto-pe-norm"};

bool among(const std::vector<std::string>& list, const std::string& option) {
  return std::find(list.begin(), list.end(), option) != list.end();
}

double non_negative(const std::string& text, const std::string& option) {
  const double v = parse_number(text, option);
  if (v < 0.0) throw BadInput(option + " takes a number of 0 or more, not " + text);
  return v;
}
}  // namespace

const std::vector<std::string>& setting_options() {
  // Built on the first call and kept for the life of the program, so the returned reference stays
  // valid.
  static const std::vector<std::string> options = {"--cycles", "--passes",      "--seed", "--eta",
                                                   "--gain",   "--hidden",      "--grid", "--rate-scale",
                                                   "--alpha",  "--auto-pe-norm"};
  return options;
}

bool is_bep_option(const std::string& option) { return among(kBepOptions, option); }
bool is_koh_option(const std::string& option) { return among(kKohOptions, option); }

void parse_setting(const std::string& option, const std::string& text, RunSettings& s) {
  if (option == "--cycles") {
    // The range 1 to 999 fits int16_t, so the cast loses nothing; the same holds for the 9999 of
    // --passes.
    s.cycles = static_cast<int16_t>(parse_int(text, option, 1, 999));
  } else if (option == "--passes") {
    s.passes = static_cast<int16_t>(parse_int(text, option, 1, 9999));
  } else if (option == "--seed") {
    s.seed = static_cast<uint32_t>(parse_int(text, option, 0, 4294967295L));
  } else if (option == "--eta") {
    s.eta = non_negative(text, option);
  } else if (option == "--gain") {
    s.gain = parse_number(text, option);
  } else if (option == "--hidden") {
    // One count per hidden layer, lowest first: "8/4" gives 8 for the first and 4 for the second.
    // The counts are gathered in a local list, so a bad one leaves s.hidden unchanged.
    std::vector<int> counts;
    for (const std::string& count : split_text(text, '/'))
      counts.push_back(static_cast<int>(parse_int(count, option, 1, 22)));
    s.hidden = counts;
  } else if (option == "--grid") {
    const std::size_t x = text.find('x');
    if (x == std::string::npos)
      throw BadInput(option + " takes ROWSxCOLS such as 10x10, not \"" + text + "\"");
    // Split at the first x, so "10x12" gives 10 rows and 12 columns. Rows are stored before the
    // columns are parsed, so s.rows may already be set when bad columns throw.
    s.rows = static_cast<int>(parse_int(text.substr(0, x), option + " rows", 1, 20));
    s.cols = static_cast<int>(parse_int(text.substr(x + 1), option + " columns", 1, 49));
  } else if (option == "--rate-scale") {
    s.rate_scale = non_negative(text, option);
  } else if (option == "--alpha") {
    s.alpha = parse_number(text, option);
  } else if (option == "--auto-pe-norm") {
    s.auto_pe_norm = static_cast<int16_t>(parse_int(text, option, 0, 1));
  } else {
    throw BadInput("unknown setting " + option);
  }
}

void check_paradigm(const TrainArgs& args, Paradigm paradigm) {
  for (const auto& [option, value] : args.values) {
    (void)value;
    if (paradigm == Paradigm::Koh && is_bep_option(option))
      throw BadInput(option + " is a setting of BEP nets; this is a Kohonen net");
    if (paradigm == Paradigm::Bep && is_koh_option(option))
      throw BadInput(option + " is a setting of Kohonen nets; this is a BEP net");
  }
}

void mask_hidden_pes(BepNet& net, const std::vector<int>& counts) {
  // Layers are numbered from 0, so the output layer's index is also the number of layers below it:
  // an index of 2 leaves hidden layers 0 and 1.
  const int hidden_layers = net.last_layer;  // every enabled layer below the output layer
  if (hidden_layers == 0)
    throw BadInput("--hidden: the net has no hidden layer (its output layer is Layer1)");
  // A single count serves every hidden layer; otherwise there must be exactly one for each, and
  // this is known only once the net is at hand.
  if (counts.size() != 1 && static_cast<int>(counts.size()) != hidden_layers)
    throw BadInput("--hidden gives " + std::to_string(counts.size()) + " counts; the net has " +
                   std::to_string(hidden_layers) + " hidden layer" + (hidden_layers == 1 ? "" : "s"));
  for (int layer = 0; layer < hidden_layers; ++layer) {
    const int count = counts.size() == 1 ? counts[0] : counts[static_cast<std::size_t>(layer)];
    // Checked again because the counts arrive as a plain vector that need not have come from
    // parse_setting. A count equal to kBepRows masks nothing.
    if (count < 1 || count > kBepRows) throw BadInput("--hidden counts lie in 1..22");
    // Rows are counted from 0, so a count of 8 keeps rows 0 to 7 and masks from row 8 on. Nothing
    // here unmasks a row the net already had masked.
    for (int row = count; row < kBepRows; ++row) bep_leave_cell(net, row, id_col(layer), key::F3);
  }
}

void apply_settings(TrainState& state, const RunSettings& s) {
  if (state.paradigm == Paradigm::Bep) {
    BepNet& n = state.bep;
    // Without a seed the weights stay as they are and training goes on from them; with one they
    // are drawn anew, and the same seed on the same net repeats the draw.
    if (s.seed) {
      // Randomize All and Normalize All from the BEP menu, which ask the
      // workspace to rebuild its cells.
      seed_random(state.random, *s.seed);
      bep_op_randomize_all(n, state.random);
      bep_op_normalize_all(n);
      state.bep_ws.need_rebuild = 1;
    }
    if (s.hidden) mask_hidden_pes(n, *s.hidden);
    if (s.eta) n.eta = bep_limit_eta(*s.eta);
    if (s.gain) n.sig_gain = bep_limit_sig_gain(*s.gain);
    if (s.cycles) n.batch_cycle = bep_clamp_batch_cycle(*s.cycles);
    if (s.passes) n.batch_dbase = bep_clamp_batch_dbase(*s.passes);
    return;
  }
  KohNet& k = state.koh.net();
  // The grid takes its new size before the seed step, so randomizing and normalizing work on the
  // map as it will be trained.
  if (s.rows) k.rows = koh_clamp_rows(*s.rows);
  if (s.cols) k.cols = koh_clamp_cols(*s.cols);
  if (s.seed) {
    seed_random(state.random, *s.seed);
    koh_op_randomize_all(k, state.random);
    koh_op_normalize_all(k);
  }
  // Scales the rates the net holds now, so applying the same settings twice compounds: 0.5 at a
  // scale of 0.4 becomes 0.2, then 0.08. A scale of 0 clears the Self rate too, and a map without
  // it is refused by the training sessions.
  if (s.rate_scale)
    for (float& rate : k.neighborhood) rate = koh_limit_rate(rate * *s.rate_scale);
  if (s.alpha) k.alpha = koh_limit_ratio(*s.alpha);
  if (s.auto_pe_norm) k.auto_pe_norm = *s.auto_pe_norm;
  if (s.cycles) k.cycles = koh_clamp_cycles(*s.cycles);
  if (s.passes) k.dbase_batches = koh_clamp_dbase_batches(*s.passes);
}
