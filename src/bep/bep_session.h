// The simulator's BEP net and the workspace's run-time words: the state of
// the session, which the shell and the workspace pass to everything below.
#pragma once

#include <cstdint>

#include "bep/bep_net.h"

// Run-time state of the BEP paradigm, not stored in net files.
struct BepRunState {
  int16_t cur_row = 0;
  int16_t cur_col = 0;
  int16_t need_rebuild = 0;
  int16_t io_refresh = 0;
  int16_t menu_layer = 0;
  int16_t layer_pick = 0;
  int16_t msg_on = 1;
  int16_t quiet_run = 0;
};

extern BepNet bep_net;
extern BepRunState bep_run;

// The record number of the table back to 1, the session's net to its
// defaults, and the workspace's flags cleared.
void bep_defaults();
