/*
 * Carries out the commands of brevilon-train and declares the table that names them, their
 * operands, options and help. A command loads the net into a TrainState of its own, checks the
 * paths it will write, applies settings, runs a session and saves or prints the result. Training
 * commands share finish_run, which closes the log, writes the net and picks the exit status. The
 * order inside the commands matters: row names and masks are taken before a table is opened, and
 * refusals come before any output. train_command_line passes the arguments to the command table,
 * which leads back to the run_ functions.
 */
#include "tools/brevilon-train/train_commands.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <memory>

#include "bep/bep_dialog.h"
#include "core/replace_file.h"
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
#include "tools/companion/command_errors.h"
#include "tools/companion/standard_input.h"

namespace {
// The exit status shells use for a program ended by SIGINT: 128 plus signal number 2.
constexpr int kInterrupted = 130;

// The settings given as options, as the program would make them before the
// run (--cycles and --passes as the parameter dialogs store a typed value).
void apply_run_settings(TrainState& state, const CommandArgs& a) {
  // The net's kind is checked against the options first. The values are then gathered in
  // RunSettings and applied in one call, so the net is not changed while options are still being
  // parsed.
  check_paradigm(a, state.paradigm);
  RunSettings settings;
  for (const std::string& option : setting_options())
    if (a.has(option)) parse_setting(option, a.value(option), settings);
  apply_settings(state, settings);
}

// Nothing is written before every file the run writes has been checked.
void check_targets(const CommandArgs& a, const std::string& out, const std::vector<std::string>& inputs) {
  // The log is checked against OUT as well as the inputs, so one run cannot send both to the same
  // file.
  check_out_path(out, inputs);
  if (a.has("--log")) check_log_path(a.value("--log"), out, inputs);
}

int finish_run(const TrainState& state, const SessionResult& r, PassLog& log, const CommandArgs& a,
               const std::string& out, Paradigm p) {
  // With the log on standard output, what the run says goes beside it.
  std::FILE* says = a.has("--log") && is_standard_stream(a.value("--log")) ? stderr : stdout;
  // The log first: a log that cannot be written leaves OUT untouched.
  if (a.has("--log")) log.finish();
  // An interrupted run comes through here too: the net is saved as far as it was trained, and the
  // status below tells the caller it was cut short.
  write_out_file(state, out, p);
  if (r.passes > 0 && !r.stopped)
    std::fprintf(says, "trained on the %d records of the table, %d pass%s\n", static_cast<int>(r.records),
                 static_cast<int>(r.passes), r.passes == 1 ? "" : "es");
  if (r.passes > 0 && r.stopped) {
    // Splits the presented records into whole passes and a remainder: 400 done over 150 records is
    // 2 passes and 100 more. With no records both are 0, which avoids a division by zero.
    const long long whole = r.records > 0 ? r.done / r.records : 0,
                    more = r.records > 0 ? r.done % r.records : 0;
    std::fprintf(says,
                 "trained on the %d records of the table, %lld of %d passes and %lld record%s more (%lld "
                 "records presented)\n",
                 static_cast<int>(r.records), whole, static_cast<int>(r.passes), more, more == 1 ? "" : "s",
                 static_cast<long long>(r.done));
  }
  std::fprintf(says, "%s\n", log.summary().c_str());
  // Goes to standard error wherever the log went, after the summary. r.unit names what done and
  // total count, so one message serves both cycle and batch.
  if (r.stopped) {
    std::fprintf(stderr,
                 "brevilon-train: interrupted after %lld of %lld %s; %s holds the net as trained so far\n",
                 static_cast<long long>(r.done), static_cast<long long>(r.total), r.unit, out.c_str());
    return kInterrupted;
  }
  return 0;
}

int run_respond(const CommandArgs& a) {
  auto state = std::make_unique<TrainState>();
  const std::string &net = a.positional[0], &out = a.positional[1];
  // The output path is settled before the net is even loaded. There are no settings and no log
  // here, so check_targets is not needed.
  check_out_path(out, {net});
  Paradigm p = load_net_file(*state, net);
  respond_session(*state);
  write_out_file(*state, out, p);
  return 0;
}

int run_cycle(const CommandArgs& a) {
  auto state = std::make_unique<TrainState>();
  const std::string &net = a.positional[0], &out = a.positional[1];
  Paradigm p = load_net_file(*state, net);
  // The paths are checked before the settings are applied and before stream_to is given the log's
  // name, so a refused OUT stops the run before the log is touched.
  check_targets(a, out, {net});
  apply_run_settings(*state, a);
  PassLog log(p == Paradigm::Koh);
  if (a.has("--log")) log.stream_to(a.value("--log"));
  // Installed just before the session, after loading and checking, so that an interrupt during the
  // session is left to the session to report through r.stopped.
  catch_interrupt();
  SessionResult r = cycle_session(*state, log);
  return finish_run(*state, r, log, a, out, p);
}

int run_batch(const CommandArgs& a) {
  auto state = std::make_unique<TrainState>();
  const std::string &net = a.positional[0], &table = a.positional[1], &out = a.positional[2];
  // Refused before any file is read, since the answer depends on the arguments alone.
  if (a.flag("--progress") && a.flag("--quiet"))
    throw BadInput("--progress and --quiet ask for opposite things; give one");
  Paradigm p = load_net_file(*state, net);
  // Taken before the table is opened: the first record load masks the rows the table cannot feed,
  // and warn_feed_faults could then no longer name them.
  const std::vector<NamedRow> named = named_rows(*state, p == Paradigm::Bep);
  open_table_file(*state, table);
  // The table is listed both as given and as the path actually opened, so that OUT is compared
  // with each of them.
  check_targets(a, out, {net, table, open_table_path(*state)});
  // The settings come before the checks below because they change the net those checks look at,
  // for instance its sigmoid.
  apply_run_settings(*state, a);
  const std::string shown = stream_name(table);
  // The refusals come before the warnings, so a table that cannot be used yields one error and no
  // list of lesser complaints. Targets are wanted here because a batch learns from them.
  check_table_feeds(*state, shown, true);
  require_learnable(*state);
  warn_feed_faults(named, state->table, shown);
  warn_blank_fields(count_blank_fields(*state, p == Paradigm::Bep), state->table, shown);
  if (p == Paradigm::Bep) warn_targets_out_of_range(*state, shown);
  PassLog log(p == Paradigm::Koh);
  if (a.has("--log")) log.stream_to(a.value("--log"));
  catch_interrupt();
  // With neither flag, Terminal leaves the choice to where the output goes; the two flags cannot
  // both be set at this point.
  const ProgressShow show = a.flag("--progress") ? ProgressShow::Always
                            : a.flag("--quiet")  ? ProgressShow::Never
                                                 : ProgressShow::Terminal;
  SessionResult r = batch_session(*state, log, show);
  return finish_run(*state, r, log, a, out, p);
}

int run_sweep(const CommandArgs& a) { return sweep_command(a); }
int run_sweep_merge(const CommandArgs& a) { return merge_command(a); }

// While it lives, what is printed to standard output goes to standard error,
// and rows() is a stream on standard output as it was: --csv - keeps
// standard output for the CSV rows alone.
class RowsOnStandardOutput {
 public:
  RowsOnStandardOutput() {
    // Text already buffered belongs to the old standard output; without the flush it would come
    // out on standard error after the switch.
    std::fflush(stdout);
    // Two duplicates are made because they end differently: this one is owned by the rows_ stream
    // and closed with it, while saved_ is kept to put standard output back. Both are
    // close-on-exec, so a program started meanwhile does not inherit them.
    const int rows_fd = fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 0);
    saved_ = fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 0);
    rows_ = rows_fd >= 0 ? fdopen(rows_fd, "w") : nullptr;
    if (rows_ == nullptr || saved_ < 0 || dup2(STDERR_FILENO, STDOUT_FILENO) < 0) {
      // Kept at once, since the close and restore calls below may change errno before the message
      // is built.
      const int err = errno;
      // When fdopen fails no stream owns the descriptor, so it has to be closed by hand.
      if (rows_ == nullptr && rows_fd >= 0) close(rows_fd);
      // Called explicitly because a constructor that throws does not run its own destructor.
      restore();
      throw WriteFailure("cannot write standard output: " + file_error_text(err));
    }
  }
  ~RowsOnStandardOutput() { restore(); }
  // A copy would restore and close the same descriptor and stream a second time.
  RowsOnStandardOutput(const RowsOnStandardOutput&) = delete;
  RowsOnStandardOutput& operator=(const RowsOnStandardOutput&) = delete;
  // The stream stays owned by this object and must not be used or closed by the caller after the
  // object is gone.
  std::FILE* rows() const { return rows_; }

 private:
  void restore() {
    // Flushed while standard output still points at standard error, so text printed during the
    // object's life does not end up among the CSV rows.
    std::fflush(stdout);
    if (saved_ >= 0) {
      dup2(saved_, STDOUT_FILENO);
      close(saved_);
      // Resetting saved_ here and rows_ below makes a second call do nothing further than flush.
      saved_ = -1;
    }
    if (rows_ != nullptr) std::fclose(rows_);  // written and checked by then
    rows_ = nullptr;
  }
  // -1 means there is no standard output to put back.
  int saved_ = -1;
  std::FILE* rows_ = nullptr;
};

int run_test(const CommandArgs& a) {
  auto state = std::make_unique<TrainState>();
  const std::string &net = a.positional[0], &table = a.positional[1];
  load_net_file(*state, net);
  TestOptions options;
  const std::vector<NamedRow> named = named_rows(*state, true);
  // The Out masks (column 11) are copied before the table is opened for the same reason as the row
  // names: loading a record masks target rows the table cannot feed, and the test is to know the
  // net as it was saved.
  for (int i = 0; i < kBepRows; ++i) options.out_id_masks.push_back(state->bep.cell_mask[i][11]);
  open_table_file(*state, table);
  const std::string csv = a.has("--csv") ? a.value("--csv") : "";
  // An empty name means that --csv was not given; a standard stream has no file to protect, so
  // neither is checked.
  if (!csv.empty() && !is_standard_stream(csv)) check_out_path(csv, {net, table, open_table_path(*state)});
  const std::string shown = stream_name(table);
  // Targets are not demanded: a table without them can still be tested, as a prediction.
  check_table_feeds(*state, shown, false);
  // Counted once with the targets, which predicts needs. The warning below reuses the same counts
  // instead of reading the table again.
  const BlankFields blanks = count_blank_fields(*state, true);
  options.predict = state->paradigm == Paradigm::Bep && predicts(named, blanks, state->table);
  // In a prediction blank targets are expected, so the warnings are narrowed to the input fields.
  warn_blank_fields(options.predict ? blank_input_fields(blanks, *state) : blanks, state->table, shown);
  // Declared at this level because options keeps a pointer to it, which must stay valid until
  // test_net returns.
  TableSidecar sidecar;
  if (state->paradigm == Paradigm::Bep && table_sidecar(open_table_path(*state), state->table, sidecar))
    options.sidecar = &sidecar;
  if (is_standard_stream(csv)) {
    // Lives for this block only: standard output is put back when the block ends, also when
    // test_net throws and the exception is caught further up.
    RowsOnStandardOutput out;
    options.csv_stream = out.rows();
    test_net(*state, options);
  } else {
    options.csv_path = csv;
    test_net(*state, options);
  }
  return 0;
}

int run_export(const CommandArgs& a) {
  export_net(a.positional[0], a.has("--format") ? a.value("--format") : "json");
  return 0;
}

int run_import(const CommandArgs& a) {
  // Checked before import_net runs, with the JSON as the input that OUT must not replace.
  check_out_path(a.positional[1], {a.positional[0]});
  import_net(a.positional[0], a.positional[1]);
  return 0;
}

int run_show(const CommandArgs& a) {
  auto state = std::make_unique<TrainState>();
  std::string tag;
  Paradigm p = load_net_file(*state, a.positional[0], &tag);
  if (a.has("--table")) {
    // The net has to be loaded before this can be decided, as its kind is not known from the
    // arguments. The table is opened only after the check.
    if (p != Paradigm::Koh) throw BadInput("--table shows the hits of a Kohonen map; this is a BEP net");
    open_table_file(*state, a.value("--table"));
  }
  show_net(*state, tag, a.has("--table"));
  return 0;
}

// A seed drawn from the system is said, so that the net can be made again.
void say_seed(const std::optional<uint32_t>& drawn) {
  // An empty optional means that no seed was drawn, and nothing is printed.
  if (drawn)
    std::fprintf(stderr, "brevilon-train: seed %u; --seed %u makes this net again\n", *drawn, *drawn);
}

int run_new_bep(const CommandArgs& a) {
  auto state = std::make_unique<TrainState>();
  check_out_path(a.positional[0], {});
  // The options are turned into a net after the output path has been checked with no inputs to
  // compare it to. The seed is announced last, once the file has been written, so the message
  // refers to a net that exists.
  const std::optional<uint32_t> drawn = make_new_bep(*state, a);
  write_out_file(*state, a.positional[0], Paradigm::Bep);
  say_seed(drawn);
  return 0;
}

int run_new_kohonen(const CommandArgs& a) {
  auto state = std::make_unique<TrainState>();
  check_out_path(a.positional[0], {});
  // Follows the same order as run_new_bep: path, net, file, then seed.
  const std::optional<uint32_t> drawn = make_new_kohonen(*state, a);
  write_out_file(*state, a.positional[0], Paradigm::Koh);
  say_seed(drawn);
  return 0;
}

constexpr ArgKind kIn = ArgKind::InputFile;
constexpr ArgKind kOut = ArgKind::OutputFile;
// Operands and options that several commands share are defined once, so their names and kinds
// agree across the table below.
const OperandSpec kNet{"NET", kIn}, kTable{"TABLE", kIn}, kOutNet{"OUT", kOut}, kJson{"JSON", kIn};
const OptionSpec kCycles{"--cycles", "N"}, kPasses{"--passes", "N"};
// Declared as a stream where OUT is a file: the log may go to standard output, in which case
// finish_run moves its own messages to standard error.
const OptionSpec kLog{"--log", "FILE", ArgKind::OutputStream};
const OptionSpec kSeed{"--seed", "S"}, kInputs{"--inputs", "LIST"};

const char kNotes[] =
    "OUT is the net file the program saves after the same session. NET, TABLE and\n"
    "JSON may be - for standard input; --csv - and --log - write to standard output\n"
    "(what the command says then goes to standard error). --cycles sets Batch Cycle\n"
    "(BEP) or Cycle (Kohonen), 1..999; --passes sets Batch Dbase or Dbase Bat,\n"
    "1..9999. LIST is field numbers such as 1-4,7; rows past the list are masked.\n"
    "test presents every record of TABLE once without learning and prints what the\n"
    "net answers; --csv FILE writes its rows as CSV too. export writes every field\n"
    "of NET to standard output (its layout: man brevilon-train); import builds the\n"
    "net file OUT from such JSON. --log writes pass,error rows: BEP the squared\n"
    "output error summed over the sweeps of a pass, Kohonen the mean distance of\n"
    "the inputs to the winner's weights. Without --seed, new draws a seed and says\n"
    "it.\n";
}  // namespace

// Each entry holds a name, operands, options, help text and the function to run. The functions
// read a.positional by index, so the operand order here is a contract: batch takes NET as 0, TABLE
// as 1 and OUT as 2. Reordering operands means changing the function as well. An option whose
// value name is nullptr is a flag and takes no value.
const ProgramSpec& train_program() {
  // Built on the first call and kept for the life of the program, so the returned reference stays
  // valid.
  static const ProgramSpec program{
      "brevilon-train",
      {
          {"respond",
           {kNet, kOutNet},
           {},
           "The net's response to its inputs (F2 in the workspace), saved as OUT.",
           run_respond},
          {"cycle",
           {kNet, kOutNet},
           {kCycles, kLog},
           "Cycle (F8): the pattern the net holds, presented Batch Cycle (BEP) or Cycle\n"
           "(Kohonen) times; the net saved as OUT.",
           run_cycle},
          {"batch",
           {kNet, kTable, kOutNet},
           {kCycles,
            kPasses,
            kLog,
            kSeed,
            {"--eta", "X"},
            {"--gain", "X"},
            {"--hidden", "N"},
            {"--grid", "RxC"},
            {"--rate-scale", "X"},
            {"--alpha", "X"},
            {"--auto-pe-norm", "0|1"},
            {"--progress", nullptr, ArgKind::Flag},
            {"--quiet", nullptr, ArgKind::Flag}},
           "Dbase Batch (F9): every record of TABLE presented, pass after pass; the net\n"
           "saved as OUT. A table that feeds the net nothing is refused. The settings\n"
           "change the net first: --seed S randomises it afresh (Randomize All and\n"
           "Normalize All from seed S), --hidden N keeps N PEs in each hidden layer (N/M\n"
           "per layer), --gain is the sigmoid's; --grid, --rate-scale (every rate times\n"
           "X), --alpha and --auto-pe-norm are Kohonen's. On a terminal, or with\n"
           "--progress, a line tells the pass, the time left and the last error.",
           run_batch},
          {"sweep",
           {kNet, kTable, {"OUTDIR", kOut}},
           {{"--seeds", "LIST"},
            {"--eta", "LIST"},
            {"--gain", "LIST"},
            {"--hidden", "LIST"},
            {"--grid", "LIST"},
            {"--rate-scale", "LIST"},
            {"--alpha", "LIST"},
            {"--auto-pe-norm", "LIST"},
            {"--cycles", "LIST"},
            {"--passes", "LIST"},
            {"--validate", "TABLE", kIn},
            {"-j", "N"},
            {"--keep-all", nullptr, ArgKind::Flag},
            {"--shard", "I/N"}},
           "NET trained once for every combination of the lists (values separated by\n"
           "commas, seeds as 1-20), each run the batch with those settings, on -j\n"
           "threads (every core). OUTDIR gets results.csv, best.net (by --validate's\n"
           "error, else the last pass error) and sweep.txt; --keep-all every run's net.\n"
           "--shard I/N runs every N-th run from run I (I from 0).",
           run_sweep},
          {"sweep --merge",
           {{"OUTDIR", kOut}, {"SHARDDIR...", kIn}},
           {},
           "The shards' folders of one sweep joined into OUTDIR, as the whole sweep\n"
           "would have left it.",
           run_sweep_merge},
          {"show",
           {kNet},
           {{"--table", "TABLE", kIn}},
           "NET printed readably; a Kohonen map with its U-matrix, and with --table the\n"
           "hits of each PE over the table's records.",
           run_show},
          {"test",
           {kNet, kTable},
           {{"--csv", "FILE", ArgKind::OutputStream}},
           "Every record of TABLE presented once without learning, and what the net\n"
           "answers: errors, accuracy and confusion matrix, or a Kohonen map's hits.",
           run_test},
          {"export",
           {kNet},
           {{"--format", "json|csv"}},
           "Every field of NET as JSON (its layout: man brevilon-train), or as\n"
           "field,value rows, on standard output.",
           run_export},
          {"import", {kJson, kOutNet}, {}, "The net file OUT built from the JSON of export.", run_import},
          {"new bep",
           {kOutNet},
           {kSeed,
            kInputs,
            {"--targets", "LIST"},
            {"--layers", "1..4"},
            kCycles,
            kPasses,
            {"--eta", "X"},
            {"--sigmoid", "X"},
            {"--hidden", "N"},
            {"--table", "TABLE", kIn}},
           "A new BEP net (Standard: RNhB), fitted to a table by the options: fields by\n"
           "number or name (with --table, checked against the table), --hidden N PEs in\n"
           "each hidden layer (N/M per layer).",
           run_new_bep},
          {"new kohonen",
           {kOutNet},
           {kSeed,
            {"--rows", "1..20"},
            {"--cols", "1..49"},
            {"--rates", "R,R,..."},
            kInputs,
            kCycles,
            kPasses,
            {"--alpha", "X"},
            {"--table", "TABLE", kIn},
            {"--auto-pe-norm", "0|1"},
            {"--randomize", nullptr, ArgKind::Flag},
            {"--normalize", nullptr, ArgKind::Flag}},
           "A new Kohonen net at its defaults, fitted to a table by the options.",
           run_new_kohonen},
      },
      kNotes};
  return program;
}

// The single way in from outside: the command's status becomes the return value of this call.
int train_command_line(const std::vector<std::string>& args) {
  return run_command_line(train_program(), args);
}
