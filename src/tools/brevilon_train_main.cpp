// brevilon-train: the BEP and Kohonen runs of the workspaces without the
// screen, on net files and tables.
//   brevilon-train respond NET OUT
//   brevilon-train cycle   NET OUT        [--cycles N] [--log FILE]
//   brevilon-train batch   NET TABLE OUT  [--cycles N] [--passes N] [--log FILE] [--progress|--quiet]
//                                         [settings]
//   brevilon-train sweep   NET TABLE OUTDIR [lists] [--validate TABLE] [-j N] [--keep-all] [--shard I/N]
//   brevilon-train sweep   --merge OUTDIR SHARDDIR...
//   brevilon-train show    NET [--table TABLE]
//   brevilon-train test    NET TABLE [--csv FILE]
//   brevilon-train export  NET [--format json|csv]
//   brevilon-train import  JSON OUT
//   brevilon-train new bep|kohonen OUT [options]
//   brevilon-train --help | --version
// OUT is the file the program saves after the same session. Bad input gets
// one line on standard error and exit status 2, with OUT untouched; Ctrl-C
// stops a run after its current step, writes OUT and exits with 130.
#include <cstdio>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "bep/bep_dialog.h"
#include "core/version.h"
#include "kohonen/koh_dialogs.h"
#include "tools/brevilon-train/train_args.h"
#include "tools/brevilon-train/train_blanks.h"
#include "tools/brevilon-train/train_checks.h"
#include "tools/brevilon-train/train_files.h"
#include "tools/brevilon-train/train_json.h"
#include "tools/brevilon-train/train_monitor.h"
#include "tools/brevilon-train/train_new.h"
#include "tools/brevilon-train/train_sessions.h"
#include "tools/brevilon-train/train_settings.h"
#include "tools/brevilon-train/train_show.h"
#include "tools/brevilon-train/train_sweep.h"
#include "tools/brevilon-train/train_test.h"

namespace {
constexpr int kBadInput = 2;
constexpr int kInterrupted = 130;

const char kUsage[] =
    "usage: brevilon-train respond NET OUT\n"
    "       brevilon-train cycle   NET OUT        [--cycles N] [--log FILE]\n"
    "       brevilon-train batch   NET TABLE OUT  [--cycles N] [--passes N] [--log FILE]\n"
    "                                             [--progress|--quiet]\n"
    "                                             [--seed S] [--eta X] [--gain X] [--hidden N]\n"
    "                                             [--grid RxC] [--rate-scale X] [--alpha X] [--auto-pe-norm 0|1]\n"
    "       brevilon-train sweep   NET TABLE OUTDIR [--seeds LIST] [--eta LIST] [--gain LIST] [--hidden LIST]\n"
    "                                             [--grid LIST] [--rate-scale LIST] [--alpha LIST]\n"
    "                                             [--auto-pe-norm LIST] [--cycles LIST] [--passes LIST]\n"
    "                                             [--validate TABLE] [-j N] [--keep-all] [--shard I/N]\n"
    "       brevilon-train sweep   --merge OUTDIR SHARDDIR...\n"
    "       brevilon-train show    NET [--table TABLE]\n"
    "       brevilon-train test    NET TABLE [--csv FILE]\n"
    "       brevilon-train export  NET [--format json|csv]\n"
    "       brevilon-train import  JSON OUT\n"
    "       brevilon-train new bep OUT     [--seed S] [--inputs LIST] [--targets LIST] [--layers 1..4]\n"
    "                                      [--hidden N] [--table TABLE]\n"
    "                                      [--cycles N] [--passes N] [--eta X] [--sigmoid X]\n"
    "       brevilon-train new kohonen OUT [--seed S] [--rows 1..20] [--cols 1..49] [--rates R,R,...]\n"
    "                                      [--inputs LIST] [--cycles N] [--passes N] [--alpha X]\n"
    "                                      [--randomize] [--normalize] [--auto-pe-norm 0|1] [--table TABLE]\n"
    "       brevilon-train --help | --version\n"
    "--cycles sets Batch Cycle (BEP) or Cycle (Kohonen), 1..999; --passes sets Batch Dbase or\n"
    "Dbase Bat, 1..9999. LIST is field numbers such as 1-4,7 (or, with --table, names); rows past\n"
    "the list are masked. new refuses a field that is both input and target.\n"
    "test presents every record of TABLE once without learning and prints what the net answers;\n"
    "--csv FILE writes its rows as CSV too. export writes every field of NET to standard output\n"
    "(docs/NET_JSON.md); import builds the net file OUT from such JSON.\n"
    "--log writes pass,error rows as the passes end: BEP the squared output error summed over the\n"
    "sweeps of a pass, Kohonen the mean distance of the inputs to the winner's weights. batch shows\n"
    "its progress on a terminal (--progress anywhere, --quiet nowhere).\n"
    "batch's settings change the net before the run: --seed S randomises it afresh (Randomize All and\n"
    "Normalize All from seed S), --hidden N keeps N PEs in each hidden layer (N/M per layer), --gain is\n"
    "the sigmoid's; --grid, --rate-scale (every rate times X), --alpha and --auto-pe-norm are Kohonen's.\n"
    "sweep trains NET once for every combination of its lists (values separated by commas, seeds as\n"
    "1-20), each run the batch with those settings, on -j threads (all cores); OUTDIR gets results.csv,\n"
    "best.net (by --validate's error, else the last pass error) and sweep.txt. --shard I/N runs every\n"
    "N-th run from run I (I from 0); --merge joins the shards' folders into OUTDIR.\n";

void usage_error() { throw BadInput(std::string("wrong arguments\n") + kUsage); }

void need_positional(const TrainArgs& a, std::size_t n) {
  if (a.positional.size() != n) usage_error();
}

// The settings given as options, as the program would make them before the
// run (--cycles and --passes as the parameter dialogs store a typed value).
void apply_run_settings(TrainState& state, const TrainArgs& a) {
  check_paradigm(a, state.paradigm);
  RunSettings settings;
  for (const std::string& option : setting_options())
    if (a.has(option)) parse_setting(option, a.value(option), settings);
  apply_settings(state, settings);
}

// Nothing is written before every file the run writes has been checked.
void check_targets(const TrainArgs& a, const std::string& out, const std::vector<std::string>& inputs) {
  check_out_path(out, inputs);
  if (a.has("--log")) check_log_path(a.value("--log"), out, inputs);
}

int finish_run(const TrainState& state, const SessionResult& r, PassLog& log, const TrainArgs& a,
               const std::string& out, Paradigm p) {
  // The log first: a log that cannot be written leaves OUT untouched.
  if (a.has("--log")) log.finish();
  write_out_file(state, out, p);
  if (r.passes > 0 && !r.stopped)
    std::printf("trained on the %d records of the table, %d pass%s\n", static_cast<int>(r.records),
                static_cast<int>(r.passes), r.passes == 1 ? "" : "es");
  if (r.passes > 0 && r.stopped) {
    const long long whole = r.records > 0 ? r.done / r.records : 0,
                    more = r.records > 0 ? r.done % r.records : 0;
    std::printf(
        "trained on the %d records of the table, %lld of %d passes and %lld record%s more (%lld records "
        "presented)\n",
        static_cast<int>(r.records), whole, static_cast<int>(r.passes), more, more == 1 ? "" : "s",
        static_cast<long long>(r.done));
  }
  std::printf("%s\n", log.summary().c_str());
  if (r.stopped) {
    std::fprintf(stderr,
                 "brevilon-train: interrupted after %lld of %lld %s; %s holds the net as trained so far\n",
                 static_cast<long long>(r.done), static_cast<long long>(r.total), r.unit, out.c_str());
    return kInterrupted;
  }
  return 0;
}

int run(TrainState& state, const std::string& command, const std::vector<std::string>& rest) {
  if (command == "respond") {
    TrainArgs a = parse_args(rest, {});
    need_positional(a, 2);
    check_out_path(a.positional[1], {a.positional[0]});
    Paradigm p = load_net_file(state, a.positional[0]);
    respond_session(state);
    write_out_file(state, a.positional[1], p);
    return 0;
  }
  if (command == "cycle") {
    TrainArgs a = parse_args(rest, {"--cycles", "--log"});
    need_positional(a, 2);
    Paradigm p = load_net_file(state, a.positional[0]);
    check_targets(a, a.positional[1], {a.positional[0]});
    apply_run_settings(state, a);
    PassLog log(p == Paradigm::Koh);
    if (a.has("--log")) log.stream_to(a.value("--log"));
    catch_interrupt();
    SessionResult r = cycle_session(state, log);
    return finish_run(state, r, log, a, a.positional[1], p);
  }
  if (command == "batch") {
    std::set<std::string> options(setting_options().begin(), setting_options().end());
    options.insert("--log");
    TrainArgs a = parse_args(rest, options, {"--progress", "--quiet"});
    need_positional(a, 3);
    if (a.flags.count("--progress") != 0 && a.flags.count("--quiet") != 0)
      throw BadInput("--progress and --quiet ask for opposite things; give one");
    Paradigm p = load_net_file(state, a.positional[0]);
    const std::vector<NamedRow> named = named_rows(state, p == Paradigm::Bep);
    open_table_file(state, a.positional[1]);
    check_targets(a, a.positional[2], {a.positional[0], a.positional[1], open_table_path(state)});
    apply_run_settings(state, a);
    check_table_feeds(state, a.positional[1], true);
    require_learnable(state);
    warn_feed_faults(named, state.table, a.positional[1]);
    warn_blank_fields(count_blank_fields(state, p == Paradigm::Bep), state.table, a.positional[1]);
    if (p == Paradigm::Bep) warn_targets_out_of_range(state, a.positional[1]);
    PassLog log(p == Paradigm::Koh);
    if (a.has("--log")) log.stream_to(a.value("--log"));
    catch_interrupt();
    const ProgressShow show = a.flags.count("--progress") != 0 ? ProgressShow::Always
                              : a.flags.count("--quiet") != 0  ? ProgressShow::Never
                                                               : ProgressShow::Terminal;
    SessionResult r = batch_session(state, log, show);
    return finish_run(state, r, log, a, a.positional[2], p);
  }
  if (command == "sweep") {
    std::set<std::string> flags = sweep_flag_options();
    TrainArgs a = parse_args(rest, sweep_value_options(), flags);
    return a.flags.count("--merge") != 0 ? merge_command(a) : sweep_command(a);
  }
  if (command == "test") {
    TrainArgs a = parse_args(rest, {"--csv"});
    need_positional(a, 2);
    load_net_file(state, a.positional[0]);
    TestOptions options;
    const std::vector<NamedRow> named = named_rows(state, true);
    for (int i = 0; i < kBepRows; ++i) options.out_id_masks.push_back(state.bep.cell_mask[i][11]);
    open_table_file(state, a.positional[1]);
    if (a.has("--csv"))
      check_out_path(a.value("--csv"), {a.positional[0], a.positional[1], open_table_path(state)});
    check_table_feeds(state, a.positional[1], false);
    options.csv_path = a.has("--csv") ? a.value("--csv") : "";
    const BlankFields blanks = count_blank_fields(state, true);
    options.predict = state.paradigm == Paradigm::Bep && predicts(named, blanks, state.table);
    warn_blank_fields(options.predict ? count_blank_fields(state, false) : blanks, state.table,
                      a.positional[1]);
    TableSidecar sidecar;
    if (state.paradigm == Paradigm::Bep && table_sidecar(open_table_path(state), state.table, sidecar))
      options.sidecar = &sidecar;
    test_net(state, options);
    return std::fflush(stdout) == 0 ? 0 : 1;
  }
  if (command == "export") {
    TrainArgs a = parse_args(rest, {"--format"});
    need_positional(a, 1);
    export_net(a.positional[0], a.has("--format") ? a.value("--format") : "json");
    return 0;
  }
  if (command == "import") {
    TrainArgs a = parse_args(rest, {});
    need_positional(a, 2);
    check_out_path(a.positional[1], {a.positional[0]});
    import_net(a.positional[0], a.positional[1]);
    return 0;
  }
  if (command == "show") {
    TrainArgs a = parse_args(rest, {"--table"});
    need_positional(a, 1);
    std::string tag;
    Paradigm p = load_net_file(state, a.positional[0], &tag);
    if (a.has("--table")) {
      if (p != Paradigm::Koh) throw BadInput("--table shows the hits of a Kohonen map; this is a BEP net");
      open_table_file(state, a.value("--table"));
    }
    show_net(state, tag, a.has("--table"));
    return 0;
  }
  if (command == "new") {
    if (rest.empty()) usage_error();
    const std::string& kind = rest[0];
    std::vector<std::string> tail(rest.begin() + 1, rest.end());
    if (kind == "bep") {
      TrainArgs a = parse_args(tail, {"--seed", "--inputs", "--targets", "--layers", "--cycles", "--passes",
                                      "--eta", "--sigmoid", "--hidden", "--table"});
      need_positional(a, 1);
      check_out_path(a.positional[0], {});
      make_new_bep(state, a);
      write_out_file(state, a.positional[0], Paradigm::Bep);
      return 0;
    }
    if (kind == "kohonen") {
      TrainArgs a = parse_args(tail,
                               {"--seed", "--rows", "--cols", "--rates", "--inputs", "--cycles", "--passes",
                                "--alpha", "--table", "--auto-pe-norm"},
                               {"--randomize", "--normalize"});
      need_positional(a, 1);
      check_out_path(a.positional[0], {});
      make_new_kohonen(state, a);
      write_out_file(state, a.positional[0], Paradigm::Koh);
      return 0;
    }
    throw BadInput("new makes a \"bep\" or a \"kohonen\" net, not \"" + kind + "\"");
  }
  if (command == "--help" || command == "-h" || command == "help") {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (command == "--version") {
    std::printf("brevilon-train %s\n", kBrevilonVersion);
    return 0;
  }
  if (command.size() > 1 && command[0] == '-') throw BadInput("unknown option " + command + "\n" + kUsage);
  throw BadInput("unknown command \"" + command + "\"\n" + kUsage);
}
}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fputs(kUsage, stderr);
    return kBadInput;
  }
  std::vector<std::string> rest(argv + 2, argv + argc);
  try {
    auto state = std::make_unique<TrainState>();
    return run(*state, argv[1], rest);
  } catch (const BadInput& e) {
    std::fprintf(stderr, "brevilon-train: %s\n", e.what());
    return kBadInput;
  } catch (const std::bad_alloc&) {
    std::fprintf(stderr, "brevilon-train: out of memory\n");
    return 1;
  }
}
