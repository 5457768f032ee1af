// brevilon-train sweep: one net trained on a table many times over, once
// for every combination of the settings listed, on threads over the cores.
// Each run is the batch it stands for, bit for bit: batch NET TABLE OUT
// with the run's settings as options.
#pragma once

#include <string>

#include "tools/brevilon-train/train_args.h"

// sweep NET TABLE OUTDIR [lists] [--validate TABLE2] [-j N] [--keep-all]
// [--shard I/N]: OUTDIR gets results.csv (a line per finished run, written
// out at most half a second after it finishes), best.net, sweep.txt (what
// was swept) and, with --keep-all, run-NNNNNN.net for every run. Returns the exit status: 0, or
// 130 after a Ctrl-C (the finished runs kept).
int sweep_command(const TrainArgs& args);
// sweep --merge OUTDIR SHARDDIR...: the results of the shards of one sweep
// joined in OUTDIR as the whole sweep would have left them.
int merge_command(const TrainArgs& args);
